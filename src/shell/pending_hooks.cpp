// Stand-ins for operations and callbacks whose subsystems are not in the
// program yet. Each entry does nothing (or the least that keeps the program
// usable) and is deleted when its real implementation arrives.
#include "access/password.h"
#include "config/config_panels.h"
#include "link/link_state.h"
#include "shell/callback_table.h"
#include "shell/menu_state.h"
#include "shell/platform/ui_platform.h"

// ------------------------------------------------------------ recording: run control
// Start, pause, continue and stop a recording run.
void CBF_MenuBarRunDataRec(int, int, void*, int) {}

// ------------------------------------------------------------ access protection
// Reads pwprt.zip and locks or unlocks the File and Configure menus.
void LoadPasswordFile()
{
    // Until the password file is read, the program starts as without one:
    // protection off.
    SetProtectionMenuState(false);
}
// Lock, Enter password and Change password items.
void CBF_MenuBarPassword(int, int, void*, int) {}
// Close: the pop-up removed, nothing stored. Already complete.
int CBF_PASSWORDP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Close: the pop-up removed, nothing stored. Already complete.
int CBF_CHANGEPWP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Commit: the password unlocks the File and Configure menus, or the wrong-password message.
int CBF_StringEnterPW(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: CheckCurrentPassword.
int CBF_StringEnterChgPW(int, int, int, void*, int, int)
{
    return 0;
}
// Does nothing at all (its final form too).
int CBF_SringNewPW(int, int, int, void*, int, int)
{
    return 0;
}
// Does nothing at all (its final form too).
int CBF_SringConfirmPW(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: protection on or off for the menus at once.
int CBF_CheckBoxEnaPwProtecion(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: SavePasswordChange.
int CBF_ButtonSavePwChange(int, int, int, void*, int, int)
{
    return 0;
}

// ------------------------------------------------------------ printing
// Print configuration and Print monitoring data items.
void CBF_MenuBarPrintData(int, int, void*, int) {}
