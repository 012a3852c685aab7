// Password protection as the operator meets it: the Password menu, the
// password entry and change-password panels, and what the next start makes of
// the password file.
#include "access/password.h"
#include "core/ini/ini_store.h"
#include "core/password/password_file.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include "support/test_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace {

// These are the exact refusal texts, including the blank before the line break, as expectMessage
// compares them.
const std::string kWrongPassword = "Wrong password. \nPlease try again.";
const std::string kConfirmFailed = "Confirm password failed. \nPlease try again.";

int Dimmed(int menuOrItem)
{
    // The value stays -1 if the attribute cannot be read, so such a failure never passes as 0 or
    // 1.
    int value = -1;
    GetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, value);
    return value;
}

// Menus and items of the Password menu as the operator sees them.
std::map<int, int> PasswordMenus()
{
    // The five entries are compared as one map against the two states below.
    std::map<int, int> state;
    for (int entry : {MENUBAR_FILE, MENUBAR_CONFIGURE, MENUBAR_PASSWORD_LOCK,
                      MENUBAR_PASSWORD_ENTER, MENUBAR_PASSWORD_CHANGE})
        state[entry] = Dimmed(entry);
    return state;
}
// Unlocked with protection off, File, Configure and Change are open, while Lock and Enter are
// dimmed.
const std::map<int, int> kUnlockedProtectionOff = {{MENUBAR_FILE, 0},
                                                   {MENUBAR_CONFIGURE, 0},
                                                   {MENUBAR_PASSWORD_LOCK, 1},
                                                   {MENUBAR_PASSWORD_ENTER, 1},
                                                   {MENUBAR_PASSWORD_CHANGE, 0}};
// Locked, File and Configure are dimmed, while Lock, Enter and Change stay open.
const std::map<int, int> kLockedProtectionOn = {{MENUBAR_FILE, 1},
                                                {MENUBAR_CONFIGURE, 1},
                                                {MENUBAR_PASSWORD_LOCK, 0},
                                                {MENUBAR_PASSWORD_ENTER, 0},
                                                {MENUBAR_PASSWORD_CHANGE, 0}};

QLineEdit* Field(int panel, int control)
{
    // Returns nullptr when the control is missing or is not a line edit.
    return qobject_cast<QLineEdit*>(ControlWidget(panel, control));
}

std::string Text(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return text;
}

// The operator replaces the field's text by typing.
void Type(int panel, int control, const QString& text)
{
    QLineEdit* field = Field(panel, control);
    ASSERT_NE(field, nullptr);
    // With the text selected, the first typed character replaces it; with nothing to type, one
    // Backspace deletes it all.
    field->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
        return;
    }
    // One key press per character, as a keyboard sends it (any character, not only ASCII).
    for (const QChar c : text) {
        // Key_unknown with the character as text reaches the field as typed input, so any input
        // check on the field judges each character on its own.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Types and confirms with Enter.
void Commit(int panel, int control, const QString& text)
{
    Type(panel, control, text);
    // Return is sent after the whole text, so the panel acts on the complete entry.
    QTest::keyClick(Field(panel, control), Qt::Key_Return);
}

void Click(int panel, int control)
{
    auto* button = qobject_cast<QAbstractButton*>(ControlWidget(panel, control));
    ASSERT_NE(button, nullptr);
    button->click(); // a dimmed button ignores it, as it ignores the mouse
}

bool Shown(int panel)
{
    const QWidget* widget = PanelWidget(panel);
    return widget != nullptr && widget->isVisible();
}

int ChangeControlsDimmed()
{
    // all counts the dimmed controls and any records whether there was one: 4 of 4 gives 1, none
    // gives 0, and 2 gives -1.
    int all = 0;
    int any = 0;
    for (int control : {CHANGEPWP_NEW, CHANGEPWP_CONFIRM, CHANGEPWP_PROTECTION, CHANGEPWP_SAVE}) {
        int dimmed = 0;
        GetCtrlAttribute(Panels().changePassword, control, ATTR_DIMMED, dimmed);
        all += dimmed;
        any = any != 0 || dimmed != 0 ? 1 : 0;
    }
    return all == 4 ? 1 : (any == 0 ? 0 : -1); // -1: some dimmed, some not
}

int ProtectionBox()
{
    // The value stays -1 if it cannot be read; otherwise 1 means the protection box is checked and
    // 0 that it is not.
    int on = -1;
    GetCtrlVal(Panels().changePassword, CHANGEPWP_PROTECTION, on);
    return on;
}

} // namespace

// Each test gets fresh panels and a temporary program directory of its own, so files never pass
// from one test to another.
class PasswordProtection : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        SetProgramDirectory(dir_.path());
        // The scripted dialogs record each message the panels show, for shown() and expectMessage
        // to check.
        dialogs_ = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp.
        dialogs_.reset();
        PanelSetFixture::TearDown();
    }

    // A fresh program start: new panels and menus, then the start-up step.
    void restart()
    {
        // Only the panels are rebuilt and the file read again; dir_ and dialogs_ live on, so saved
        // files carry over to the new start.
        PanelSetFixture::TearDown();
        PanelSetFixture::SetUp();
        SetProgramDirectory(dir_.path());
        // Reads the password file as the program does at start; tests that call this directly are
        // making the first start.
        LoadPasswordFile();
    }

    void setInitialPassword(const std::string& password) const
    {
        // Writes the installation file with the initial password, which is the current one while
        // no password file exists.
        IniText store = Ini_New(0);
        Ini_PutString(store, kInstallationPasswordSection, kInstallationInitialPasswordTag,
                      password);
        ASSERT_EQ(Ini_WriteToFile(store, dir_.file(kInstallationFileName)), kIniOk);
        Ini_Dispose(store);
    }

    std::string passwordFile() const { return dir_.file(kPasswordFileName); }

    // Opens the change-password panel and confirms the current password.
    void openChangeWith(const QString& current)
    {
        // Confirming the current password with Enter is what undims the panel's other controls.
        ChooseMenuItem(MENUBAR_PASSWORD_CHANGE);
        Commit(panels().changePassword, CHANGEPWP_CURRENT, current);
    }

    // Confirms the current password, sets the checkbox, types the new password
    // twice and saves.
    void savePassword(const QString& current, const QString& newPassword, bool protection)
    {
        openChangeWith(current);
        const int panel = panels().changePassword;
        // Unless the current password was accepted, the steps below would act on dimmed controls.
        ASSERT_EQ(ChangeControlsDimmed(), 0);
        // Each click toggles the box, so it is clicked only when its state differs.
        if ((ProtectionBox() == 1) != protection)
            Click(panel, CHANGEPWP_PROTECTION);
        Type(panel, CHANGEPWP_NEW, newPassword);
        Type(panel, CHANGEPWP_CONFIRM, newPassword);
        Click(panel, CHANGEPWP_SAVE);
        // A successful save closes the panel.
        ASSERT_FALSE(Shown(panel));
    }

    void expectMessage(const std::string& text)
    {
        // Checks only the latest message, then clears the record so a later empty() check sees
        // only new messages.
        ASSERT_FALSE(dialogs_->shown().empty());
        EXPECT_EQ(dialogs_->shown().back().title, "ATTENTION!");
        EXPECT_EQ(dialogs_->shown().back().text, text);
        dialogs_->clearShown();
    }

    TemporaryDirectory dir_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

TEST_F(PasswordProtection, withoutAFileProtectionIsOffAndTheInitialPasswordIsTheCurrentOne)
{
    setInitialPassword("Start-1");
    LoadPasswordFile();
    EXPECT_EQ(PasswordMenus(), kUnlockedProtectionOff);
    // Loading without a password file does not create one.
    EXPECT_EQ(PasswordFileExists(passwordFile()), 0);

    const PanelRegistry& r = panels();
    // Every password field hides its text and takes at most 20 characters.
    for (const auto& [panel, control] : {std::pair{r.passwordEntry, PASSWORDP_PASSWORD},
                                         std::pair{r.changePassword, CHANGEPWP_CURRENT},
                                         std::pair{r.changePassword, CHANGEPWP_NEW},
                                         std::pair{r.changePassword, CHANGEPWP_CONFIRM}}) {
        QLineEdit* field = Field(panel, control);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field->maxLength(), 20);
    }

    // Text left in a field from earlier is cleared when the panel opens, and the other four
    // controls stay dimmed until the current password is confirmed.
    SetCtrlVal(r.changePassword, CHANGEPWP_NEW, "left over");
    ChooseMenuItem(MENUBAR_PASSWORD_CHANGE);
    EXPECT_TRUE(Shown(r.changePassword));
    EXPECT_EQ(Text(r.changePassword, CHANGEPWP_NEW), "");
    EXPECT_EQ(ChangeControlsDimmed(), 1);

    // Letter case counts; a wrong password empties all three fields.
    dialogs_->expectMessage();
    Commit(r.changePassword, CHANGEPWP_CURRENT, "start-1");
    expectMessage(kWrongPassword);
    EXPECT_EQ(Text(r.changePassword, CHANGEPWP_CURRENT), "");
    EXPECT_EQ(ChangeControlsDimmed(), 1);
    EXPECT_TRUE(Shown(r.changePassword));

    // The right password opens the controls without any message.
    Commit(r.changePassword, CHANGEPWP_CURRENT, "Start-1");
    EXPECT_EQ(ChangeControlsDimmed(), 0);
    EXPECT_TRUE(dialogs_->shown().empty());
}

TEST_F(PasswordProtection, withoutAnInstallationSettingTheOperatorSetsTheFirstPassword)
{
    // With neither an installation file nor a password file, the current password is empty, so ""
    // confirms it.
    LoadPasswordFile();
    EXPECT_EQ(PasswordMenus(), kUnlockedProtectionOff);
    savePassword("", "Abc 123!", true);
    // The checkbox locked the menus at once; the file holds the new password.
    EXPECT_EQ(PasswordMenus(), kLockedProtectionOn);
    const PasswordFileContent stored = ReadPasswordFile(passwordFile());
    EXPECT_EQ(stored.password, "Abc 123!");
    EXPECT_EQ(stored.stateWord, "ON");
    // The save leaves the password file alone in the directory, with no installation file and no
    // temporary file.
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{kPasswordFileName});
}

TEST_F(PasswordProtection, afterASaveWithProtectionOnTheNextStartIsLockedUntilThePasswordIsEntered)
{
    setInitialPassword("Start-1");
    LoadPasswordFile();
    savePassword("Start-1", "Quarvel-Op", true);
    const std::string saved = ReadFileBytes(passwordFile());

    // After the restart, the stored ON state locks the menus and checks the protection box.
    restart();
    const PanelRegistry& r = panels();
    EXPECT_EQ(PasswordMenus(), kLockedProtectionOn);
    EXPECT_EQ(ProtectionBox(), 1);

    // Text left in the entry field is cleared when the panel opens.
    SetCtrlVal(r.passwordEntry, PASSWORDP_PASSWORD, "left over");
    ChooseMenuItem(MENUBAR_PASSWORD_ENTER);
    EXPECT_TRUE(Shown(r.passwordEntry));
    EXPECT_EQ(Text(r.passwordEntry, PASSWORDP_PASSWORD), "");

    // The old password and a case-different one are refused; the text stays.
    for (const char* wrong : {"Start-1", "quarvel-op", "QUARVEL-OP"}) {
        // Unlike the change panel, the entry panel keeps a refused text in its field, stays open
        // and leaves the menus locked.
        dialogs_->expectMessage();
        Commit(r.passwordEntry, PASSWORDP_PASSWORD, wrong);
        expectMessage(kWrongPassword);
        EXPECT_EQ(Text(r.passwordEntry, PASSWORDP_PASSWORD), wrong);
        EXPECT_TRUE(Shown(r.passwordEntry));
        EXPECT_EQ(PasswordMenus(), kLockedProtectionOn);
    }
    Commit(r.passwordEntry, PASSWORDP_PASSWORD, "Quarvel-Op");
    EXPECT_FALSE(Shown(r.passwordEntry));
    EXPECT_EQ(Dimmed(MENUBAR_FILE), 0);
    EXPECT_EQ(Dimmed(MENUBAR_CONFIGURE), 0);
    // Entering it does not switch protection off.
    EXPECT_EQ(Dimmed(MENUBAR_PASSWORD_LOCK), 0);
    EXPECT_EQ(ProtectionBox(), 1);

    // Lock dims the two menus again and leaves the file alone.
    ChooseMenuItem(MENUBAR_PASSWORD_LOCK);
    EXPECT_EQ(PasswordMenus(), kLockedProtectionOn);
    // Equal bytes show that no save happened, since every save writes fresh filler.
    EXPECT_EQ(ReadFileBytes(passwordFile()), saved);
}

TEST_F(PasswordProtection, savingWithEmptyNewPasswordKeepsThePasswordAndStoresTheState)
{
    setInitialPassword("Start-1");
    LoadPasswordFile();
    savePassword("Start-1", "", true);
    PasswordFileContent stored = ReadPasswordFile(passwordFile());
    EXPECT_EQ(stored.password, "Start-1");
    EXPECT_EQ(stored.stateWord, "ON");

    // Start-1 still confirms, so the empty new password changed nothing; this save switches
    // protection off.
    savePassword("Start-1", "", false);
    EXPECT_EQ(PasswordMenus(), kUnlockedProtectionOff);
    stored = ReadPasswordFile(passwordFile());
    EXPECT_EQ(stored.password, "Start-1");
    EXPECT_EQ(stored.stateWord, "OFF");
    // The stored OFF state holds across a restart.
    restart();
    EXPECT_EQ(PasswordMenus(), kUnlockedProtectionOff);
    EXPECT_EQ(ProtectionBox(), 0);
}

TEST_F(PasswordProtection, protectionSwitchedOnAndClosedWithoutSavingLocksOnlyUntilTheNextStart)
{
    setInitialPassword("Start-1");
    LoadPasswordFile();
    savePassword("Start-1", "", false);
    const std::string saved = ReadFileBytes(passwordFile());

    const int panel = panels().changePassword;
    openChangeWith("Start-1");
    // Clicking the checkbox locks the menus at once, before any save.
    Click(panel, CHANGEPWP_PROTECTION);
    EXPECT_EQ(PasswordMenus(), kLockedProtectionOn);
    PanelWidget(panel)->close(); // the close box: no message, nothing stored
    EXPECT_FALSE(Shown(panel));
    EXPECT_EQ(ReadFileBytes(passwordFile()), saved);

    // The password in force still unlocks the menus in this session.
    ChooseMenuItem(MENUBAR_PASSWORD_ENTER);
    Commit(panels().passwordEntry, PASSWORDP_PASSWORD, "Start-1");
    EXPECT_EQ(Dimmed(MENUBAR_FILE), 0);

    // On the next start the stored OFF state applies again, and no message appeared at any point
    // in the test.
    restart();
    EXPECT_EQ(PasswordMenus(), kUnlockedProtectionOff);
    EXPECT_EQ(ProtectionBox(), 0);
    EXPECT_TRUE(dialogs_->shown().empty());
}

TEST_F(PasswordProtection, refusedSavesLeaveTheFileAndThePanel)
{
    setInitialPassword("Start-1");
    LoadPasswordFile();
    savePassword("Start-1", "", false);
    const std::string saved = ReadFileBytes(passwordFile());
    const int panel = panels().changePassword;

    // New and confirm differ: both emptied, the message, nothing written.
    openChangeWith("Start-1");
    // New and confirm differ only in letter case, which counts as a mismatch.
    Type(panel, CHANGEPWP_NEW, "new-one");
    Type(panel, CHANGEPWP_CONFIRM, "new-One");
    dialogs_->expectMessage();
    Click(panel, CHANGEPWP_SAVE);
    expectMessage(kConfirmFailed);
    EXPECT_EQ(Text(panel, CHANGEPWP_NEW), "");
    EXPECT_EQ(Text(panel, CHANGEPWP_CONFIRM), "");
    // The current field keeps its confirmed password, so only the new one must be retyped.
    EXPECT_EQ(Text(panel, CHANGEPWP_CURRENT), "Start-1");
    EXPECT_TRUE(Shown(panel));
    EXPECT_EQ(ReadFileBytes(passwordFile()), saved);

    // The current field changed after it was confirmed: the button does nothing.
    SetCtrlVal(panel, CHANGEPWP_CURRENT, "Start-2");
    // Matching new passwords are typed after that change, yet the save neither writes nor shows a
    // message.
    Type(panel, CHANGEPWP_NEW, "new-one");
    Type(panel, CHANGEPWP_CONFIRM, "new-one");
    Click(panel, CHANGEPWP_SAVE);
    EXPECT_TRUE(dialogs_->shown().empty());
    EXPECT_TRUE(Shown(panel));
    EXPECT_EQ(ReadFileBytes(passwordFile()), saved);
}

TEST_F(PasswordProtection, passwordFieldsTakeOnlyPrintableCharacters)
{
    LoadPasswordFile();
    const int panel = panels().changePassword;
    openChangeWith("");
    // Typed one key at a time, the two non-ASCII characters are dropped and the printable rest
    // stays.
    Type(panel, CHANGEPWP_NEW, QStringLiteral("p\u00e4ss w\u20acrd"));
    EXPECT_EQ(Text(panel, CHANGEPWP_NEW), "pss wrd");
    // A paste holding a tab is refused as a whole and nothing of it enters the field, whereas
    // typing drops single characters.
    Field(panel, CHANGEPWP_CONFIRM)->insert(QStringLiteral("tab\there")); // a paste
    EXPECT_EQ(Text(panel, CHANGEPWP_CONFIRM), "");
    // Blank, '~', signs, letters and digits all pass in one paste.
    Field(panel, CHANGEPWP_CONFIRM)->insert(QStringLiteral("~ !Az09"));
    EXPECT_EQ(Text(panel, CHANGEPWP_CONFIRM), "~ !Az09");

    // Text that reached the fields another way is still never stored.
    SetCtrlVal(panel, CHANGEPWP_NEW, "caf\xC3\xA9");
    SetCtrlVal(panel, CHANGEPWP_CONFIRM, "caf\xC3\xA9");
    dialogs_->expectMessage();
    Click(panel, CHANGEPWP_SAVE);
    expectMessage("Use only letters, digits, signs and blanks in a password. \nPlease try again.");
    EXPECT_EQ(PasswordFileExists(passwordFile()), 0);
}

TEST_F(PasswordProtection, onlyTheExactWordOffLeavesTheMenusOpenAtStart)
{
    // The map runs in key order, and each word is written over the previous file and read by a
    // fresh start. Only the exact upper-case OFF leaves the menus unlocked; lower case, empty or
    // unknown words lock them.
    const std::map<std::string, bool> locked = {
        {"OFF", false}, {"ON", true}, {"off", true}, {"", true}, {"XYZ", true}};
    for (const auto& [word, isLocked] : locked) {
        ASSERT_EQ(WritePasswordFile(passwordFile(), {"pw", word}), kPasswordFileWritten);
        restart();
        EXPECT_EQ(PasswordMenus(), isLocked ? kLockedProtectionOn : kUnlockedProtectionOff) << word;
        EXPECT_EQ(ProtectionBox(), isLocked ? 1 : 0) << word;
    }
}

TEST_F(PasswordProtection, aFileEndingBeforeLine37GivesTheEmptyPasswordWithProtectionOn)
{
    std::string shortFile;
    for (int line = 1; line <= 36; ++line)
        shortFile += "filler\r\n";
    WriteFileBytes(passwordFile(), shortFile);
    LoadPasswordFile();
    EXPECT_EQ(PasswordMenus(), kLockedProtectionOn);
    ChooseMenuItem(MENUBAR_PASSWORD_ENTER);
    // Commit with empty text deletes with Backspace and then sends Return, so the empty password
    // is what unlocks here.
    Commit(panels().passwordEntry, PASSWORDP_PASSWORD, "");
    EXPECT_FALSE(Shown(panels().passwordEntry));
    EXPECT_EQ(Dimmed(MENUBAR_FILE), 0);
    EXPECT_EQ(Dimmed(MENUBAR_CONFIGURE), 0);
}

// The program directory on a file system of its own, made read-only in the test.
class PasswordProtectionOnOwnDisk : public PanelSetFixture {
protected:
    // The mount is made with the fixture before SetUp runs, and the program directory points into
    // it.
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        SetProgramDirectory(mount_.dir().path());
    }
    TemporaryMount mount_{TemporaryMount::Kind::SelfBind};
};

TEST_F(PasswordProtectionOnOwnDisk, aFailedSaveKeepsTheOldFileAndThePasswordInForce)
{
    SKIP_UNLESS_MOUNTED(mount_);
    const std::string path = mount_.dir().file(kPasswordFileName);
    ASSERT_EQ(WritePasswordFile(path, {"old", "OFF"}), kPasswordFileWritten);
    const std::string old = ReadFileBytes(path);
    // The file is written before the mount turns read-only and loaded after, so "old" with
    // protection off is in force.
    ASSERT_TRUE(mount_.makeReadOnly());
    LoadPasswordFile();

    // This fixture has no dialogs_, so the test makes its own ScriptedDialogs.
    ScriptedDialogs dialogs;
    const int panel = Panels().changePassword;
    ChooseMenuItem(MENUBAR_PASSWORD_CHANGE);
    Commit(panel, CHANGEPWP_CURRENT, "old");
    Type(panel, CHANGEPWP_NEW, "new");
    Type(panel, CHANGEPWP_CONFIRM, "new");
    // Protection is switched on too, so the refused save would have changed both the password and
    // the state.
    Click(panel, CHANGEPWP_PROTECTION);
    dialogs.expectMessage();
    Click(panel, CHANGEPWP_SAVE);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    EXPECT_EQ(dialogs.shown()[0].text, "The password file could not be saved. \nThe stored "
                                       "password and protection state are unchanged.");
    // A failed save leaves the panel open for another try.
    EXPECT_TRUE(Shown(panel));
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(mount_.dir().entries(), std::vector<std::string>{kPasswordFileName});

    // The old password is still the one in force.
    PanelWidget(panel)->close();
    ChooseMenuItem(MENUBAR_PASSWORD_CHANGE);
    // Confirming "old" on the reopened panel undims every control, which a refused password would
    // not do.
    Commit(panel, CHANGEPWP_CURRENT, "old");
    EXPECT_EQ(ChangeControlsDimmed(), 0);
}
