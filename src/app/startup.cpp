#include "app/startup.h"

#include "access/password.h"
#include "app/command_line.h"
#include "app/demo.h"
#include "app/display_loss.h"
#include "app/help_menu.h"
#include "app/main_window.h"
#include "app/operator_windows.h"
#include "app/panel_set.h"
#include "app/panel_settings.h"
#include "app/program_options.h"
#include "app/program_publisher.h"
#include "app/program_seams.h"
#include "app/publishing_panel.h"
#include "channels/channel_windows.h"
#include "channels/window_channels.h"
#include "config/config_access.h"
#include "config/config_file.h"
#include "config/config_panels.h"
#include "core/ini/ini_store.h"
#include "core/runtime/event_loop.h"
#include "core/runtime/program_layout.h"
#include "link/link_state.h"
#include "link/ports/com_port_paths.h"
#include "trends/trend_window.h"
#include "ui/callback_table.h"
#include "ui/control_captions.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/display_session_bus.h"
#include "ui/platform/start_up_preload.h"
#include "ui/platform/ui_platform.h"
#include "ui/settings_file_problems.h"
#include "ui/status_line.h"
#include "ui/window_session.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {
// The COM port map is read wherever a port is looked up, without a word; one
// that is not read is told once, at the start.
void TellAnUnreadComPortMap()
{
    const std::string path = ProgramFileReadPath("ComPorts.cfg");
    IniText store = Ini_New(0);
    const int status = Ini_ReadProgramFile(store, path, kComPortsFileMaxBytes);
    Ini_Dispose(store);
    if (const std::string problem = IniReadProblem(path, status, kComPortsFileMaxBytes);
        !problem.empty())
        ReportSettingsFileProblem(problem + " The COM ports use their default devices.");
}

// The start-up steps of the subsystems, in their fixed order.
void RunStartUpSteps()
{
    SetLinkDefaults(Links());
    LoadPasswordFile();
    SetUpPanelSettings();
    // The IP address field may have become a combo box: its caption follows the new control.
    BindControlCaptions(Panels().connectionSetup);
    LoadStartupConfiguration();
    ApplyConfigurationRules();
    LoadProgramOptions();
    LoadWindowChannels();
    TellAnUnreadComPortMap();
}
} // namespace

int StartQuarvel()
{
    return StartQuarvel(FindRunningProgramLayout(kMainResourceFile));
}

int StartQuarvel(const ProgramLayout& layout)
{
    if (!ApplyProgramLayout(layout))
        std::cerr << "quarvel: cannot create the program directory " << layout.programDirectory
                  << "; settings will not be saved\n";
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
    InstallTrendsMenuItem();
    InstallProgramSeams();
    SetInitialConfigRecord();
    RunStartUpSteps();
    DisplayPanel(Panels().firstPage);
    DisplayPanel(Panels().mainPanel);
    return 1;
}

void ShutDownQuarvel()
{
    DiscardOperatorWindows();
    DiscardChannelWindows();
    DiscardTrendsWindow();
    RemoveProgramSeams();
    // The session's links and files close while the event loop still exists.
    EndWindowSession();
    DiscardPanelSettingsCombo();
    DiscardPanelSet();
}

namespace {
std::vector<std::string> Arguments(int argc, char* argv[])
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}
} // namespace

int QuarvelMain(int argc, char* argv[])
{
    // Answered before a QApplication exists, so also without a display.
    const CommandLine asked = ParseCommandLine(Arguments(argc, argv));
    if (asked.help) {
        std::cout << HelpText();
        return 0;
    }
    if (asked.version) {
        std::cout << VersionLine() << '\n';
        return 0;
    }
    // Qt would end the process with an abort and "Reinstalling the application
    // may fix this problem".
    if (DisplayMissing(Arguments(argc, argv), std::getenv("QT_QPA_PLATFORM"),
                       std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::cerr << NoDisplayText();
        return kNoDisplayExitCode;
    }
    // Before any thread starts: it sets the environment.
    ChooseEventLoop();
    // The panel files are read and split while the application connects to
    // the window system.
    const PanelFilePreload panelFiles(
        FindRunningProgramLayout(kMainResourceFile).resourceDirectory,
        {kMainResourceFile, kConfigResourceFile, kPasswordResourceFile});
    QApplication application(argc, argv);
    // The environment changes again only once the preloading threads, which
    // read it, are done.
    panelFiles.finish();
    EventLoopChosen();
    // Before the first panel: its accessibility bridge asks for the session bus.
    uip::AdoptDisplaySessionBus();
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quarvel"));
    // What is left once Qt has taken its own options (-platform, -style, ...).
    const CommandLine line = ParseCommandLine(Arguments(argc, argv));
    if (!line.unknown.empty()) {
        std::cerr << "quarvel: unknown argument " << line.unknown
                  << " (quarvel --help lists them)\n";
        return 2;
    }
    if (line.view && line.files.empty()) {
        std::cerr << "quarvel: --view needs the output files to open (quarvel --help)\n";
        return 2;
    }

    ProgramLayout layout = FindRunningProgramLayout(kMainResourceFile);
    std::optional<DemoSession> demo;
    if (line.demo) {
        demo.emplace();
        std::string error;
        if (!demo->start(error)) {
            std::cerr << "quarvel: the demonstration cannot start: " << error << '\n';
            return 1;
        }
        layout = demo->layout(layout);
    }
    // From here on a lost display ends the program with kDisplayLostExitCode.
    const DisplayLossWatch displayLoss(demo ? &*demo : nullptr);
    if (StartQuarvel(layout) < 0) {
        std::cerr << "quarvel: " << PanelSetLoadFailure() << '\n';
        return -1;
    }
    InstallHelpMenu(line.demo);
    InstallPublishingMenuItem();
    StartProgramPublisherFromFile();
    // Channel metadata and alarm events on the broker too.
    ProgramPublisher().setChannels(&WindowChannels());
    SetWindowChannelsChanged([] { ProgramPublisher().setChannels(&WindowChannels()); });
    SetWindowAlarmListener([](const AlarmEvent& event) {
        if (ProgramPublisher().running())
            ProgramPublisher().publishEvent(AlarmEventKind(event), event.slot,
                                            AlarmEventDetail(event));
    });
    AddStatusLineSection(MakePublishingStatusWidget(nullptr));
    InstallFirstStartHint();
    InstallOperatorWindowItems();
    InstallChannelMenuItems();
    InstallStopSignals();
    if (demo)
        demo->startRecordingWhenShown();
    if (line.view) {
        QStringList files;
        for (const std::string& f : line.files)
            files << QString::fromLocal8Bit(f.c_str());
        OpenRecordings(files);
    }
    RunUserInterface();
    StopProgramPublisher();
    ShutDownQuarvel();
    return 0;
}
