// Start-up and shutdown in the test process: what the operator sees first.
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/platform/ui_access.h"
#include "shell/platform/ui_platform.h"
#include "shell/startup.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// Returns the dimmed attribute of a run-menu item on the main menu bar. If GetMenuBarAttribute
// writes nothing, -1 comes back, which matches neither expected value.
int Dimmed(int menuOrItem)
{
    int value = -1;
    GetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, value);
    return value;
}
} // namespace

TEST(Startup, showsTheMainWindowOnItsFirstPageReadyToStartARun)
{
    // A return other than 1 ends the test here, because every later check reads panels that
    // StartQuarvel creates.
    ASSERT_EQ(StartQuarvel(), 1);
    const PanelRegistry& r = Panels();
    // QPointer turns null if the widget is deleted, so the check after shutdown accepts either
    // deletion or hiding.
    QPointer<QWidget> window = PanelWidget(r.mainPanel);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quarvel V5.0"));
    EXPECT_TRUE(PanelWidget(r.firstPage)->isVisible());
    EXPECT_FALSE(PanelWidget(r.secondPage)->isVisible());
    EXPECT_FALSE(PanelWidget(r.summaryPage)->isVisible());
    // Every popup panel must still be hidden at start-up.
    for (int popup : {r.sensorConfig, r.productParameter, r.outputFile, r.recordMode,
                      r.connectionSetup, r.passwordEntry, r.changePassword})
        EXPECT_FALSE(PanelWidget(popup)->isVisible()) << popup;
    // Before any run only Start is enabled; pause, continue and stop are dimmed.
    EXPECT_EQ(Dimmed(MENUBAR_RUN_START), 0);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_PAUSE), 1);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_CONTINUE), 1);
    EXPECT_EQ(Dimmed(MENUBAR_RUN_STOP), 1);
    EXPECT_FALSE(ProgramDirectory().empty());

    ShutDownQuarvel();
    // Shutdown resets the registry's main panel id to 0.
    EXPECT_EQ(Panels().mainPanel, 0);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    DiscardAllPanels();
}
