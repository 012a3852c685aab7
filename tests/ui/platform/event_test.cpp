// Operator events, menus, the timer control, pop-ups and the event loop.
#include "platform_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Processes events until the condition holds; false after a generous safety limit.
template <typename Condition> bool ProcessUntil(Condition condition)
{
    // Timer counts in seconds, so the safety limit is 10 seconds from now.
    const double end = Timer() + 10.0;
    while (!condition()) {
        if (Timer() > end)
            return false;
        ProcessSystemEvents();
    }
    return true;
}

void RightDoubleClick(QWidget* w)
{
    // A right double click is followed by one more right-button release.
    QTest::mouseDClick(w, Qt::RightButton);
    QTest::mouseRelease(w, Qt::RightButton);
}

} // namespace

TEST_F(PlatformTest, rightClicksRightDoubleClicksAndTheCloseBoxReachTheCallbacks)
{
    // A parent of 0 loads a top-level panel; page is loaded as a child of main, and child as a
    // child of page.
    const int main = Load(0, RES_MAIN);
    const int page = Load(main, RES_PAGE);
    const int child = Load(page, RES_CHILD);
    const int controls = Load(0, RES_CONTROLS);
    for (int panel : {main, page, child, controls})
        DisplayPanel(panel);

    QTest::mouseClick(ControlWidget(controls, TCTRL_TEXT), Qt::RightButton);
    QTest::mouseClick(ControlWidget(controls, TCTRL_STATUS), Qt::RightButton);
    auto* spin = static_cast<QSpinBox*>(ControlWidget(controls, TCTRL_SPIN));
    // A right click on a spin box lands on its inner line edit, so the click goes there; the event
    // must still carry the spin control's id.
    QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::RightButton);
    // The label has no callback, so this click must add no event.
    QTest::mouseClick(ControlWidget(controls, TCTRL_LABEL), Qt::RightButton); // no callback
    for (int id : {TCTRL_TEXT, TCTRL_STATUS, TCTRL_SPIN})
        EXPECT_EQ(Count(UiEventRecord::Control, id, EVENT_RIGHT_CLICK), 1) << "control " << id;
    // Exactly the three events from the controls with callbacks, no duplicates.
    EXPECT_EQ(Events().size(), 3U);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr); // no context menu came up

    // On a panel's background, and on a child panel without a callback of its own.
    Events().clear();
    // The child panel's label has no callback of its own, so its event must go to page, the panel
    // above it.
    RightDoubleClick(PanelWidget(page));
    RightDoubleClick(ControlWidget(child, TCHILD_LABEL));
    RightDoubleClick(PanelWidget(main));
    // A left double click must give no event, so three events remain.
    QTest::mouseDClick(PanelWidget(main), Qt::LeftButton);
    QTest::mouseRelease(PanelWidget(main), Qt::LeftButton);
    ASSERT_EQ(Events().size(), 3U);
    EXPECT_EQ(Events()[0].handle, page);
    EXPECT_EQ(Events()[1].handle, page);
    EXPECT_EQ(Events()[2].handle, main);
    for (const UiEventRecord& e : Events())
        EXPECT_EQ(e.event, EVENT_RIGHT_DOUBLE_CLICK);

    // The close box asks the panel callback and closes nothing itself.
    Events().clear();
    // close() returns false because the panel is not closed; the callback gets EVENT_CLOSE and
    // decides.
    EXPECT_FALSE(PanelWidget(main)->close());
    EXPECT_TRUE(PanelWidget(main)->isVisible());
    ASSERT_EQ(Events().size(), 1U);
    EXPECT_EQ(Events()[0].handle, main);
    EXPECT_EQ(Events()[0].event, EVENT_CLOSE);
}

TEST_F(PlatformTest, menuItemsCallTheirMenuCallbackUnlessDimmed)
{
    const int main = Load(0, RES_MAIN);
    const int page = Load(main, RES_PAGE);
    // Only main has a menu bar; asking for page's gives UIE_INVALID_MENU.
    const int menuBar = GetPanelMenuBar(main);
    ASSERT_GT(menuBar, 0);
    EXPECT_EQ(GetPanelMenuBar(page), UIE_INVALID_MENU);
    DisplayPanel(main);
    QAction* one = MenuItemAction(menuBar, MENUBAR_TFILE_ONE);
    QAction* pageItem = MenuItemAction(menuBar, MENUBAR_TVIEW_PAGE);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(pageItem, nullptr);

    // Triggering an action calls the menu callback; the record holds the menu bar as handle, the
    // item as id and the panel as its event field.
    one->trigger();
    pageItem->trigger();
    ASSERT_EQ(Events().size(), 2U);
    EXPECT_EQ(Events()[0].source, UiEventRecord::Menu);
    EXPECT_EQ(Events()[0].handle, menuBar);
    EXPECT_EQ(Events()[0].id, MENUBAR_TFILE_ONE);
    EXPECT_EQ(Events()[0].event, main);
    EXPECT_EQ(Events()[1].id, MENUBAR_TVIEW_PAGE);

    // A shortcut reaches the window only when it is active, so the test waits for that.
    PanelWidget(main)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(PanelWidget(main)));
    // Ctrl+1 picks MENUBAR_TFILE_ONE, making its count 2.
    QTest::keyClick(PanelWidget(main), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Count(UiEventRecord::Menu, MENUBAR_TFILE_ONE, main), 2);

    int dimmed = -1;
    Events().clear();
    EXPECT_EQ(SetMenuBarAttribute(menuBar, MENUBAR_TFILE_ONE, ATTR_DIMMED, 1), UIE_NO_ERROR);
    GetMenuBarAttribute(menuBar, MENUBAR_TFILE_ONE, ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    // A dimmed item must answer neither trigger nor shortcut; the check that Events() is empty
    // covers both dimmed phases, since it was cleared before them.
    one->trigger();
    QTest::keyClick(PanelWidget(main), Qt::Key_1, Qt::ControlModifier);

    // A dimmed menu keeps its items' own states, but none of them can be chosen.
    SetMenuBarAttribute(menuBar, MENUBAR_TFILE_ONE, ATTR_DIMMED, 0);
    SetMenuBarAttribute(menuBar, MENUBAR_TFILE, ATTR_DIMMED, 1);
    GetMenuBarAttribute(menuBar, MENUBAR_TFILE, ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    GetMenuBarAttribute(menuBar, MENUBAR_TFILE_ONE, ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);
    one->trigger();
    QTest::keyClick(PanelWidget(main), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(Events().empty());

    SetMenuBarAttribute(menuBar, MENUBAR_TFILE, ATTR_DIMMED, 0);
    one->trigger();
    EXPECT_EQ(Events().size(), 1U);
    // A control id is no menu item, and a handle 1000 past the menu bar names no menu bar.
    EXPECT_EQ(SetMenuBarAttribute(menuBar, TCTRL_TEXT, ATTR_DIMMED, 1), UIE_INVALID_MENU);
    EXPECT_EQ(SetMenuBarAttribute(menuBar + 1000, MENUBAR_TFILE, ATTR_DIMMED, 1), UIE_INVALID_MENU);
}

TEST_F(PlatformTest, timerTicksOnlyWhileEnabled)
{
    const int main = Load(0, RES_MAIN);
    int enabled = -1;
    double interval = 0;
    // The resource gives the timer as disabled, with an interval of 0.05 seconds.
    GetCtrlAttribute(main, TMAIN_TIMER, ATTR_ENABLED, enabled);
    GetCtrlAttribute(main, TMAIN_TIMER, ATTR_INTERVAL, interval);
    EXPECT_EQ(enabled, 0);
    EXPECT_DOUBLE_EQ(interval, 0.05);

    auto ticks = [] { return Count(UiEventRecord::Control, TMAIN_TIMER, EVENT_TIMER_TICK); };
    EXPECT_EQ(SetCtrlAttribute(main, TMAIN_TIMER, ATTR_INTERVAL, 0.01), UIE_NO_ERROR);
    EXPECT_EQ(SetCtrlAttribute(main, TMAIN_TIMER, ATTR_ENABLED, 1), UIE_NO_ERROR);
    // At a 0.01-second interval three ticks come quickly; the 10-second limit only stops a stuck
    // test.
    EXPECT_TRUE(ProcessUntil([&] { return ticks() >= 3; }));

    SetCtrlAttribute(main, TMAIN_TIMER, ATTR_ENABLED, 0);
    const int stopped = ticks();
    // 0.2 seconds is twenty intervals of 0.01, so a timer still running would surely tick.
    const double until = Timer() + 0.2;
    while (Timer() < until)
        ProcessSystemEvents();
    EXPECT_EQ(ticks(), stopped);
}

TEST_F(PlatformTest, popUpsStackAndTheTopmostIsRemovedFirst)
{
    const int main = Load(0, RES_MAIN);
    const int page = Load(main, RES_PAGE);
    // Two separate instances of the same pop-up resource.
    const int a = Load(0, RES_POPUP);
    const int b = Load(0, RES_POPUP);
    DisplayPanel(main);
    // page is a child panel, so it cannot become a pop-up.
    EXPECT_EQ(InstallPopup(page), UIE_INVALID_PANEL);

    EXPECT_EQ(InstallPopup(a), UIE_NO_ERROR);
    EXPECT_EQ(InstallPopup(b), UIE_NO_ERROR);
    EXPECT_TRUE(PanelWidget(a)->isVisible());
    EXPECT_EQ(PanelWidget(b)->windowModality(), Qt::ApplicationModal);
    // Each pop-up sits centred over, and is kept above, the window below it.
    EXPECT_EQ(PanelWidget(a)->geometry().center(), PanelWidget(main)->geometry().center());
    EXPECT_EQ(PanelWidget(a)->windowHandle()->transientParent(), PanelWidget(main)->windowHandle());
    EXPECT_EQ(PanelWidget(b)->windowHandle()->transientParent(), PanelWidget(a)->windowHandle());
    EXPECT_EQ(QApplication::activeModalWidget(), PanelWidget(b));

    // Escape asks the pop-up's callback, like its close box.
    QTest::keyClick(ControlWidget(b, TPOPUP_TEXT), Qt::Key_Escape);
    ASSERT_EQ(Events().size(), 1U);
    EXPECT_EQ(Events()[0].handle, b);
    EXPECT_EQ(Events()[0].event, EVENT_CLOSE);
    // The callback decides whether to close, so b stays up.
    EXPECT_TRUE(PanelWidget(b)->isVisible());

    // RemovePopup(0) removes the topmost pop-up: first b, then a; with none left it gives
    // UIE_NO_POPUP.
    EXPECT_EQ(RemovePopup(0), UIE_NO_ERROR);
    EXPECT_FALSE(PanelWidget(b)->isVisible());
    EXPECT_TRUE(PanelWidget(a)->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), PanelWidget(a));
    EXPECT_EQ(RemovePopup(0), UIE_NO_ERROR);
    EXPECT_FALSE(PanelWidget(a)->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);

    InstallPopup(a);
    InstallPopup(b);
    // A pop-up can be removed by handle from below the top; b stays and keeps modality, and
    // removing a again gives UIE_NO_POPUP.
    EXPECT_EQ(RemovePopup(a), UIE_NO_ERROR);
    EXPECT_FALSE(PanelWidget(a)->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), PanelWidget(b));
    EXPECT_EQ(RemovePopup(a), UIE_NO_POPUP);
    EXPECT_EQ(RemovePopup(0), UIE_NO_ERROR);
    EXPECT_TRUE(PanelWidget(main)->isVisible());
}

TEST_F(PlatformTest, quitRequestedInsideNestedProcessingEndsTheLoopOnlyAfterTheCallback)
{
    const int main = Load(0, RES_MAIN);
    std::vector<std::string> trace;
    // OnTick runs on each timer tick; the guard lets the body run on the first tick only, even if
    // a tick re-enters through the event processing inside it.
    OnTick() = [&] {
        if (!trace.empty())
            return;
        SetCtrlAttribute(main, TMAIN_TIMER, ATTR_ENABLED, 0);
        trace.push_back("callback");
        // A long operation processes events; the close box asks to quit meanwhile.
        bool asked = false;
        // The quit is asked from a queued call during nested processing, as a close box would ask
        // it.
        QTimer::singleShot(0, [&] {
            QuitUserInterface(5);
            asked = true;
        });
        while (!asked)
            ProcessSystemEvents();
        // Processing must go on after the quit request and return to this callback, not end the
        // loop early.
        for (int i = 0; i < 3; ++i)
            ProcessSystemEvents();
        trace.push_back("processing went on");
        // A modal dialog that is open when the quit is asked stays open.
        QDialog dialog;
        // Both timers are children of the dialog; the quit asked while it is open must not close
        // it, so exec returns 7 from done(7).
        QTimer::singleShot(0, &dialog, [&] {
            QuitUserInterface(5);
            QTimer::singleShot(0, &dialog, [&] { dialog.done(7); });
        });
        trace.push_back("dialog " + std::to_string(dialog.exec()));
    };
    // An interval of 0 makes the timer tick as soon as the loop runs.
    SetCtrlAttribute(main, TMAIN_TIMER, ATTR_INTERVAL, 0.0);
    SetCtrlAttribute(main, TMAIN_TIMER, ATTR_ENABLED, 1);
    // The loop ends with the code given to QuitUserInterface, only after the callback has
    // returned.
    const int code = RunUserInterface();
    trace.push_back("loop ended");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(trace, (std::vector<std::string>{"callback", "processing went on", "dialog 7",
                                               "loop ended"}));
}

TEST_F(PlatformTest, processSystemEventsRunsPendingWorkInOneCall)
{
    int ran = 0;
    // Two queued calls wait on qApp; one ProcessSystemEvents call must run both and return 0.
    QMetaObject::invokeMethod(
        qApp, [&] { ++ran; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        qApp, [&] { ++ran; }, Qt::QueuedConnection);
    EXPECT_EQ(ProcessSystemEvents(), 0);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(ProcessSystemEvents(), 0); // nothing pending: returns after a short wait
    EXPECT_EQ(ran, 2);
}
