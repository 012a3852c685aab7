// Shared set-up of the platform layer tests: the identifiers and callbacks of
// the test resource file data/PlatformTest.uir, and a record of every
// callback event.
#pragma once

#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

enum TestControlId {
    TMAIN_TIMER = 1001,
    TPAGE_CAPTION,
    TCTRL_CHECK,
    TCTRL_BUTTON,
    TCTRL_TEXT,
    TCTRL_RING,
    TCTRL_SPIN,
    TCTRL_LABEL,
    TCTRL_NUMERIC,
    TCTRL_LED,
    TCTRL_STATUS,
    TCTRL_PASSWORD,
    TCTRL_ADDRESS,
    TPOPUP_TEXT,
    TCHILD_LABEL,
    TBADCB_BUTTON,
    TMISS_PRESENT,
    TMISS_GONE,
    TWRONG_BUTTON,
    MENUBAR_TFILE,
    MENUBAR_TFILE_ONE,
    MENUBAR_TFILE_TWO,
    MENUBAR_TVIEW,
    MENUBAR_TVIEW_PAGE,
};

// Resource numbers in the test file.
enum TestPanel {
    RES_MAIN = 1,
    RES_PAGE,
    RES_CONTROLS,
    RES_POPUP,
    RES_CHILD,
    RES_UNKNOWN_CALLBACK,
    RES_MISSING_CONTROL,
    RES_WRONG_CALLBACK_KIND
};

struct UiEventRecord {
    enum Source { Panel, Control, Menu } source;
    int handle; // panel, or menu bar for a menu event
    int id;     // control or menu item; 0 for a panel
    int event;  // for a menu event: the panel
};

class PlatformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void TearDown() override;

    static std::string TestFile();
    // Loads a panel of the test file; fails the test when it does not load.
    static int Load(int parent, int resourceNumber);

    static std::vector<UiEventRecord>& Events();
    static int Count(UiEventRecord::Source source, int id, int event);
    // Called on every tick of the main panel's timer, after the tick is recorded.
    static std::function<void()>& OnTick();
};
