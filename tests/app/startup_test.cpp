// Start-up and shutdown in the test process: what the operator sees first.
#include "acquisition/output_file.h"
#include "app/session_bus_early.h"
#include "app/startup.h"
#include "display/value_displays.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
int Dimmed(int menuOrItem)
{
    int value = -1;
    GetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, value);
    return value;
}

bool Visible(int panel)
{
    const QWidget* widget = PanelWidget(panel);
    return widget != nullptr && widget->isVisible();
}
} // namespace

TEST(Startup, showsTheMainWindowOnItsFirstPageReadyToStartARun)
{
    ASSERT_EQ(StartQuarvel(), 1);
    const PanelRegistry& r = Panels();
    QPointer<QWidget> window = PanelWidget(r.mainPanel);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(Visible(r.mainPanel));
    std::string title;
    GetPanelAttribute(r.mainPanel, ATTR_TITLE, title);
    EXPECT_EQ(title, "Quarvel V5.0");
    EXPECT_TRUE(Visible(r.firstPage));
    EXPECT_FALSE(Visible(r.secondPage));
    EXPECT_FALSE(Visible(r.summaryPage));
    for (int popup : {r.sensorConfig, r.productParameter, r.outputFile, r.recordMode,
                      r.connectionSetup, r.passwordEntry, r.changePassword})
        EXPECT_FALSE(Visible(popup)) << popup;
    EXPECT_EQ(Dimmed(MENUBAR_RUN_START), 0);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_PAUSE), 1);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_CONTINUE), 1);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_STOP), 1);
    EXPECT_FALSE(ProgramDirectory().empty());
    // Readings of a run reach the output files and the value displays.
    EXPECT_TRUE(SinkAttached(OutputFileSink()));
    EXPECT_TRUE(SinkAttached(ValueDisplaySink()));

    ShutDownQuarvel();
    EXPECT_FALSE(SinkAttached(OutputFileSink()));
    EXPECT_FALSE(SinkAttached(ValueDisplaySink()));
    EXPECT_EQ(Panels().mainPanel, 0);
    const QWidget* gone = window.data();
    EXPECT_TRUE(gone == nullptr || !gone->isVisible());
    DiscardAllPanels();
}

// The session bus is connected ahead only where the program will run on X11:
// the platform from the environment, overridden by a -platform argument, and
// a display to run on.
TEST(EarlySessionBusTest, connectsAheadOnlyForX11WithADisplay)
{
    struct Case {
        const char* environment; // QT_QPA_PLATFORM, nullptr: unset
        std::vector<std::string> arguments;
        const char* display; // DISPLAY, nullptr: unset
        bool onX11;
    };
    const std::vector<Case> cases = {
        {nullptr, {}, ":0", true},
        {"", {}, ":0", true},
        {"xcb", {}, ":0", true},
        {"xcb:nograb", {}, ":0", true},
        {nullptr, {}, nullptr, false},
        {nullptr, {}, "", false},
        {"offscreen", {}, ":0", false},
        {"wayland", {}, ":0", false},
        {"offscreen", {"-platform", "xcb"}, ":0", true},
        {"xcb", {"-platform", "offscreen"}, ":0", false},
        {nullptr, {"--platform", "minimal"}, ":0", false},
        {nullptr, {"-platform"}, ":0", true}, // no value: Qt's default
    };
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    for (const Case& c : cases) {
        if (c.environment != nullptr)
            qputenv("QT_QPA_PLATFORM", c.environment);
        else
            qunsetenv("QT_QPA_PLATFORM");
        if (c.display != nullptr)
            qputenv("DISPLAY", c.display);
        else
            qunsetenv("DISPLAY");
        std::vector<std::string> words = {"quarvel"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        EXPECT_EQ(EarlySessionBus::OnX11(static_cast<int>(argv.size()), argv.data()), c.onX11)
            << (c.environment ? c.environment : "(unset)") << " " << words.size() << " words, "
            << (c.display ? c.display : "(no display)");
    }
    if (hadPlatform)
        qputenv("QT_QPA_PLATFORM", savedPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    if (hadDisplay)
        qputenv("DISPLAY", savedDisplay);
    else
        qunsetenv("DISPLAY");
}
