// Start-up and shutdown in the test process: what the operator sees first.
#include "acquisition/output_file.h"
#include "app/startup.h"
#include "display/value_displays.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <string>

#include <gtest/gtest.h>

namespace {
// Dimmed state of a menu or item in the main menu bar. It starts at -1, so a lookup that leaves it
// unset fails both the 0 and the 1 checks.
int Dimmed(int menuOrItem)
{
    int value = -1;
    GetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, value);
    return value;
}

// A panel whose widget does not exist counts as hidden.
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
    // The window is held by QPointer so that after shutdown the check can tell a deleted window,
    // which reads as null, from one that was only hidden.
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
    // A fresh start offers only Run > Start; Pause, Continue and Stop are dimmed.
    EXPECT_EQ(Dimmed(MENUBAR_RUN_START), 0);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_PAUSE), 1);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_CONTINUE), 1);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_STOP), 1);
    EXPECT_FALSE(ProgramDirectory().empty());
    // Readings of a run reach the output files and the value displays.
    EXPECT_TRUE(WindowSession().sinks().attached(WindowSession().outputFiles()));
    EXPECT_TRUE(WindowSession().sinks().attached(ValueDisplaySink()));

    // Shutdown must detach both sinks and reset the main panel id to 0. DiscardAllPanels then
    // drops whatever panels remain before the next test.
    ShutDownQuarvel();
    EXPECT_FALSE(WindowSession().sinks().attached(WindowSession().outputFiles()));
    EXPECT_FALSE(WindowSession().sinks().attached(ValueDisplaySink()));
    EXPECT_EQ(Panels().mainPanel, 0);
    const QWidget* gone = window.data();
    EXPECT_TRUE(gone == nullptr || !gone->isVisible());
    DiscardAllPanels();
}
