// The Password menu and the callbacks of the password entry and
// change-password panels.
#include "access/password.h"
#include "access/password_panels.h"
#include "ui/callback_table.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

#include <string>

void CBF_MenuBarPassword(int, int menuItem, void*, int)
{
    const PanelRegistry& r = Panels();
    switch (menuItem) {
    case MENUBAR_PASSWORD_LOCK: SetConfigurationLocked(true); break;
    case MENUBAR_PASSWORD_ENTER:
        SetCtrlVal(r.passwordEntry, PASSWORDP_PASSWORD, "");
        InstallPopup(r.passwordEntry);
        break;
    case MENUBAR_PASSWORD_CHANGE:
        EmptyChangePasswordFields();
        SetChangeControlsDimmed(true);
        InstallPopup(r.changePassword);
        break;
    default: break;
    }
}

// Closing either panel removes it; nothing is stored and nothing is said.
int CBF_PASSWORDP(int panel, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(panel);
    return 0;
}

int CBF_CHANGEPWP(int panel, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(panel);
    return 0;
}

int CBF_StringEnterPW(int panel, int control, int event, void*, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    std::string typed;
    GetCtrlVal(panel, control, typed);
    if (IsPasswordInForce(typed)) {
        SetConfigurationLocked(false);
        RemovePopup(panel);
    } else {
        // The pop-up stays and the field keeps the text.
        MessagePopup(kAttentionTitle, kWrongPasswordText);
    }
    return 0;
}

int CBF_StringEnterChgPW(int, int, int event, void*, int, int)
{
    if (event == EVENT_COMMIT)
        CheckCurrentPassword();
    return 0;
}

int CBF_SringNewPW(int, int, int, void*, int, int)
{
    return 0;
}

int CBF_SringConfirmPW(int, int, int, void*, int, int)
{
    return 0;
}

// Acts on the menus at once and until the program ends; only the save
// password button stores the state.
int CBF_CheckBoxEnaPwProtecion(int panel, int control, int event, void*, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int on = 0;
    GetCtrlVal(panel, control, on);
    SetProtectionMenuState(on == 1);
    return 0;
}

int CBF_ButtonSavePwChange(int, int, int event, void*, int, int)
{
    if (event == EVENT_COMMIT)
        SavePasswordChange();
    return 0;
}
