// Stand-ins for operations and callbacks whose subsystems are not in the
// program yet. Each entry does nothing (or the least that keeps the program
// usable) and is deleted when its real implementation arrives.
#include "access/password.h"
#include "config/config_panels.h"
#include "link/link_state.h"
#include "shell/callback_table.h"
#include "shell/menu_state.h"
#include "shell/platform/ui_platform.h"

// ------------------------------------------------------------ configuration panels
// Runs every configuration panel rule once.
void ApplyConfigurationRules() {}
// Close: the "INFO!" save reminder, then the pop-up removed. For now only removes it.
int CBF_SENSCONFP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Close: all links closed, the save reminder, the pop-up removed. For now only removes it.
int CBF_PRODPARAP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Close: the save reminder, then the pop-up removed. For now only removes it.
int CBF_OUTPUTP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Close: the save reminder, then the pop-up removed. For now only removes it.
int CBF_RECCONFP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Commit: ApplySensorEnableRule for this slot panel.
int CBF_CbEnableSensor(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: forbidden-character warning, or CopySensorNames.
int CBF_StringInsNameSensors(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: slot caption into the connection set-up panel, which opens as a pop-up.
int CBF_ButtonSelComSens(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: ApplyProductParameterRule.
int CBF_CbEnaProParas(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: forbidden-character warning for a parameter text.
int CBF_StringProdPara(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: ApplySaveDataRule, ApplyAutomaticNameRule, ApplyManualNameRule.
int CBF_CbEnaSaveData(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: directory chooser into the output directory and the configuration path.
int CBF_ButtonSelOutDir(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: ApplyManualNameRule.
int CBF_CbEnaOutPathMan(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: ApplyAutomaticNameRule.
int CBF_CbEnaOutPathAuto(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: ApplyRecordModeRule.
int CBF_EditSelectDataRec(int, int, int, void*, int, int)
{
    return 0;
}

// ------------------------------------------------------------ sensor link: connection set-up panel
// Close: the pop-up removed, nothing assigned. Already complete.
int CBF_COMCONFP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0);
    return 0;
}
// Commit: ApplyTestProtocolRule; right click: help text.
int CBF_EditConfComProtocol(int, int, int, void*, int, int)
{
    return 0;
}
// Right click: help text.
int CBF_EditSelectConfComPort(int, int, int, void*, int, int)
{
    return 0;
}
// Right click: help text.
int CBF_EditSelectConfBaudrate(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: slot 0 address and the address history; right click: help text.
int CBF_StringConfIpAdress(int, int, int, void*, int, int)
{
    return 0;
}
// Right click: help text.
int CBF_StringConfPortNumber(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: TryConnection on slot 0; right click: help text.
int CBF_ButtonConfTryToConnect(int, int, int, void*, int, int)
{
    return 0;
}
// Commit: AssignConnectionSet, ShowConnectionDetails, ApplyProtocolVisibilityRule, pop-up removed.
int CBF_ButtonAssignConSetToSensor(int, int, int, void*, int, int)
{
    return 0;
}
// Right click: help text.
int CBF_DispStatus(int, int, int, void*, int, int)
{
    return 0;
}

// ------------------------------------------------------------ sensor link: acquisition cycle
// Timer tick: pacing flag := 0.
int CBF_TimerSlowDown(int, int, int, void*, int, int)
{
    return 0;
}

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
