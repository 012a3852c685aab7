#include "app/startup.h"

#include "access/password.h"
#include "app/main_window.h"
#include "app/panel_set.h"
#include "app/panel_settings.h"
#include "app/program_seams.h"
#include "config/config_access.h"
#include "config/config_file.h"
#include "config/config_panels.h"
#include "link/link_state.h"
#include "ui/callback_table.h"
#include "ui/control_captions.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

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
    if (loaded < 0)
        return loaded;
    Panels().menuBar = GetPanelMenuBar(Panels().mainPanel);
    InitPanelLayout();
    ResetRememberedMenuState();
    SetIdleMenuState();
    InstallQuitShortcut();
    InstallProgramSeams();
    SetInitialConfigRecord();
    RunStartUpSteps();
    DisplayPanel(Panels().firstPage);
    DisplayPanel(Panels().mainPanel);
    return 1;
}

void ShutDownQuarvel()
{
    RemoveProgramSeams();
    DiscardPanelSettingsCombo();
    DiscardPanelSet();
}

int QuarvelMain(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    if (StartQuarvel() < 0)
        return -1;
    RunUserInterface();
    ShutDownQuarvel();
    return 0;
}
