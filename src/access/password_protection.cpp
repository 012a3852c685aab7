/*
 * Keeps the password in force and the protection state in one shared record, fills it at start-up
 * from the password file or the installation's initial password, and checks typed text against it.
 * LoadPasswordFile must run first: it also turns the four fields into masked fields.
 * CheckCurrentPassword decides whether the change controls open, and SavePasswordChange writes the
 * password file. The record is changed only after the file was written, so memory and file do not
 * part ways.
 */
#include "access/password.h"
#include "core/runtime/program_layout.h"

#include "access/password_panels.h"
#include "core/ini/ini_store.h"
#include "core/password/password_file.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <string>

namespace {

// The password in force, its stored state word and the path the password file is written to.
struct PasswordProtection {
    std::string password;
    std::string stateWord = kProtectionOffWord;
    std::string filePath;
};

PasswordProtection& Protection()
{
    // A function-local static: created on first use and shared by every function here, with
    // protection off and an empty password until LoadPasswordFile fills it.
    static PasswordProtection protection;
    return protection;
}

constexpr int kMaskCharacter = '*';

// A masked field of at most 20 characters that takes printable ASCII only:
// other characters could not be stored in the password file, so typing or
// pasting them is refused by the field itself.
void MakePasswordField(int panel, int control)
{
    // Converts the field first, so the length and mask attributes apply to a password control.
    PasswordCtrl_ConvertFromString(panel, control);
    PasswordCtrl_SetAttribute(panel, control, ATTR_PASSWORD_MAX_LENGTH,
                              static_cast<int>(kPasswordMaxLength));
    PasswordCtrl_SetAttribute(panel, control, ATTR_PASSWORD_MASK_CHARACTER, kMaskCharacter);
    auto* field = qobject_cast<QLineEdit*>(ControlWidget(panel, control));
    // The validator is added only once, so running this again on the same field stacks nothing;
    // the field is its parent and owns it.
    if (field != nullptr && field->validator() == nullptr) {
        // Matches any run of characters from blank to tilde, the printable ASCII range.
        static const QRegularExpression printable(QStringLiteral("[ -~]*"));
        field->setValidator(new QRegularExpressionValidator(printable, field));
    }
}

// The installation's initial password, empty when there is no setting.
std::string ReadInitialPassword()
{
    std::string initial;
    IniText store = Ini_New(0);
    // Without an INI store, or when the installation file cannot be read, the initial password is
    // empty and protection stays off.
    if (store == nullptr)
        return initial;
    if (Ini_ReadFromFile(store, ProgramFileReadPath(kInstallationFileName)) == kIniOk)
        Ini_GetStringIntoBuffer(store, kInstallationPasswordSection,
                                kInstallationInitialPasswordTag, initial,
                                static_cast<int>(kPasswordMaxLength) + 1);
    Ini_Dispose(store);
    return initial;
}

void ApplyProtection(bool on)
{
    // The checkbox and the menu state are set together here, so the panel shows what the menus do.
    SetCtrlVal(Panels().changePassword, CHANGEPWP_PROTECTION, on ? 1 : 0);
    SetProtectionMenuState(on);
}

std::string FieldText(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return text;
}

} // namespace

bool IsPasswordInForce(const std::string& typed)
{
    return typed == Protection().password;
}

void EmptyChangePasswordFields()
{
    const int panel = Panels().changePassword;
    for (int field : {CHANGEPWP_CURRENT, CHANGEPWP_NEW, CHANGEPWP_CONFIRM})
        SetCtrlVal(panel, field, "");
}

void SetChangeControlsDimmed(bool dimmed)
{
    const int panel = Panels().changePassword;
    for (int control : {CHANGEPWP_NEW, CHANGEPWP_CONFIRM, CHANGEPWP_PROTECTION, CHANGEPWP_SAVE})
        SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

void LoadPasswordFile()
{
    PasswordProtection& protection = Protection();
    protection.filePath = ProgramFilePath(kPasswordFileName);
    const PanelRegistry& r = Panels();
    MakePasswordField(r.passwordEntry, PASSWORDP_PASSWORD);
    for (int field : {CHANGEPWP_CURRENT, CHANGEPWP_NEW, CHANGEPWP_CONFIRM})
        MakePasswordField(r.changePassword, field);

    // Written to the program directory; read from the administrator's
    // defaults while the program directory has none.
    const std::string source = ProgramFileReadPath(kPasswordFileName);
    // A zero result means there is no password file at the read path.
    if (PasswordFileExists(source) == 0) {
        protection.password = ReadInitialPassword();
        protection.stateWord = kProtectionOffWord;
        SetProtectionMenuState(false); // the protection checkbox keeps its state
        return;
    }
    const PasswordFileContent content = ReadPasswordFile(source);
    protection.password = content.password;
    protection.stateWord = content.stateWord;
    // Only the exact word "OFF" turns protection off; anything else, an empty
    // or damaged word included, keeps the menus locked.
    ApplyProtection(protection.stateWord != kProtectionOffWord);
}

void CheckCurrentPassword()
{
    const int panel = Panels().changePassword;
    // On a match only the controls are undimmed; the typed text stays in the field for
    // SavePasswordChange to check again.
    if (IsPasswordInForce(FieldText(panel, CHANGEPWP_CURRENT))) {
        SetChangeControlsDimmed(false);
        return;
    }
    EmptyChangePasswordFields();
    SetChangeControlsDimmed(true);
    MessagePopup(kAttentionTitle, kWrongPasswordText);
}

void SavePasswordChange()
{
    PasswordProtection& protection = Protection();
    const int panel = Panels().changePassword;
    // Every field is read before any check, so the later steps all see the same values.
    const std::string current = FieldText(panel, CHANGEPWP_CURRENT);
    const std::string newPassword = FieldText(panel, CHANGEPWP_NEW);
    const std::string confirm = FieldText(panel, CHANGEPWP_CONFIRM);
    int on = 0;
    GetCtrlVal(panel, CHANGEPWP_PROTECTION, on);
    const std::string stateWord = on == 1 ? kProtectionOnWord : kProtectionOffWord;

    // A current password that is not in force ends the save without a message or any change.
    if (!IsPasswordInForce(current))
        return;
    // A mismatch is reported ahead of an unstorable password; only the new and confirm fields are
    // emptied, so the current password stays.
    if (newPassword != confirm || !IsStorablePassword(newPassword)) {
        SetCtrlVal(panel, CHANGEPWP_NEW, "");
        SetCtrlVal(panel, CHANGEPWP_CONFIRM, "");
        MessagePopup(kAttentionTitle,
                     newPassword != confirm ? kConfirmFailedText : kNotPrintableText);
        return;
    }
    // An empty new password keeps the password in force, so new and confirm both left empty store
    // only the protection state.
    const PasswordFileContent content{newPassword.empty() ? protection.password : newPassword,
                                      stateWord};
    if (WritePasswordFile(protection.filePath, content) != kPasswordFileWritten) {
        // The old file is still whole, and so the password in force stays.
        MessagePopup(kAttentionTitle, kFileNotSavedText);
        return;
    }
    // Reached only after the file was written, so the record in memory follows the file.
    protection.password = content.password;
    protection.stateWord = content.stateWord;
    RemovePopup(panel);
}
