/*
 * Brings the program up in a fixed order. Control names and callbacks are registered before the
 * panel set loads. Then the menu bar, layout and idle menus are set up and the subsystems'
 * start-up steps run, and only then are the first page and the main panel shown. QuarvelMain
 * creates the QApplication before anything else, stops with -1 when loading fails, and after the
 * event loop ends discards the settings combo and the panel set.
 */
#include "shell/startup.h"

#include "access/password.h"
#include "config/config_access.h"
#include "config/config_file.h"
#include "config/config_panels.h"
#include "link/link_state.h"
#include "shell/callback_table.h"
#include "shell/control_captions.h"
#include "shell/main_window.h"
#include "shell/menu_state.h"
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/panel_set.h"
#include "shell/panel_settings.h"
#include "shell/platform/ui_platform.h"

#include <QApplication>

namespace {
// The start-up steps of the subsystems, in their fixed order.
void RunStartUpSteps()
{
    SetLinkDefaults();
    std::string directory;
    GetProjectDir(directory);
    SetProgramDirectory(directory);
    LoadPasswordFile();
    SetUpPanelSettings();
    // The IP address field may have become a combo box: its caption follows the new control.
    BindControlCaptions(Panels().connectionSetup);
    LoadStartupConfiguration();
    ApplyConfigurationRules();
}
} // namespace

int StartQuarvel()
{
    RegisterQuarvelControlNames();
    RegisterQuarvelCallbacks();
    const int loaded = LoadPanelSet();
    // A negative load result is passed on unchanged as the start's result.
    if (loaded < 0)
        return loaded;
    // The menu bar can only be looked up once the panel set, which holds the main panel, has
    // loaded.
    Panels().menuBar = GetPanelMenuBar(Panels().mainPanel);
    InitPanelLayout();
    ResetRememberedMenuState();
    SetIdleMenuState();
    InstallQuitShortcut();
    SetInitialConfigRecord();
    RunStartUpSteps();
    DisplayPanel(Panels().firstPage);
    DisplayPanel(Panels().mainPanel);
    return 1;
}

void ShutDownQuarvel()
{
    DiscardPanelSettingsCombo();
    DiscardPanelSet();
}

int QuarvelMain(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    if (StartQuarvel() < 0)
        return -1;
    // The loop's exit code is not kept, so a normal end always returns 0.
    RunUserInterface();
    ShutDownQuarvel();
    return 0;
}
