/*
 * Keeps the main window's default geometry, which page is visible, and its ways of closing.
 * CBF_MAINP is the main panel's callback. A right double-click restores the default size and
 * position. EVENT_CLOSE clears the run flag, notes that the program is closing, saves the panel
 * settings and leaves the user-interface loop, in that order. The stop-signal action calls
 * CBF_MAINP with EVENT_CLOSE itself, so a signal takes the same path as the close box. The three
 * page-type callbacks share one helper that reacts only to a right double-click.
 */
#include "app/main_window.h"

#include "acquisition/run_state.h"
#include "app/panel_set.h"
#include "app/panel_settings.h"
#include "core/runtime/platform/stop_signals.h"
#include "recording/run_control.h"
#include "ui/callback_table.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void RestoreMainPanelDefaultGeometry()
{
    const int mainPanel = Panels().mainPanel;
    // A maximised window cannot be resized; it is brought back to normal first.
    SetPanelAttribute(mainPanel, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM);
    SetPanelSize(mainPanel, kMainPanelHeight, kMainPanelWidth);
    // Centring comes after the resize, so the window is centred at its new default size.
    SetPanelPos(mainPanel, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
}

void ShowPage(int page)
{
    const PanelRegistry& r = Panels();
    // The page is displayed before the others are hidden, so there is never a moment with no page
    // shown.
    DisplayPanel(page);
    // Exactly one page is visible.
    for (int other : {r.summaryPage, r.secondPage, r.firstPage}) {
        if (other != page)
            HidePanel(other);
    }
}

void InstallQuitShortcut()
{
    QWidget* window = PanelWidget(Panels().mainPanel);
    // With no widget for the main panel, no shortcut is made.
    if (!window)
        return;
    // The shortcut is parented to the window, so it goes with it, and the window is also the
    // connection's context.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] { window->close(); });
}

void InstallStopSignals()
{
    InstallSignalActions(
        [] {
            // The close path runs only while the main panel has a handle above zero; the second
            // action does nothing.
            if (Panels().mainPanel > 0)
                CBF_MAINP(Panels().mainPanel, EVENT_CLOSE, nullptr, 0, 0);
        },
        [] {});
}

int CBF_MAINP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
              int /*eventData2*/)
{
    switch (event) {
    case EVENT_RIGHT_DOUBLE_CLICK: RestoreMainPanelDefaultGeometry(); break;
    case EVENT_CLOSE:
        // The run flag is cleared before the settings are saved and the loop is left, so a run
        // under way is told to end first.
        TheRunState().runFlag = 0;
        NoteProgramClosing(); // a run still starting gives up its start
        SavePanelSettings();
        QuitUserInterface(0);
        break;
    default: break;
    }
    return 0;
}

namespace {
// Shared by the three page-type callbacks, so a right double-click on any of those panels restores
// the main window, as it does on the main panel.
int RestoreOnRightDoubleClick(int event)
{
    if (event == EVENT_RIGHT_DOUBLE_CLICK)
        RestoreMainPanelDefaultGeometry();
    return 0;
}
} // namespace

int CBF_PAGEP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
              int /*eventData2*/)
{
    return RestoreOnRightDoubleClick(event);
}

int CBF_PAGEPC4(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
                int /*eventData2*/)
{
    return RestoreOnRightDoubleClick(event);
}

int CBF_PAGEPC8(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
                int /*eventData2*/)
{
    return RestoreOnRightDoubleClick(event);
}
