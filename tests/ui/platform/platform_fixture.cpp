/*
 * Records every callback the test panels fire in one file-scope list that tests read through
 * Events and Count. SetUpTestSuite registers the control names and the callbacks under the names
 * the resource file uses, and does so once per process. TearDown discards all panels, runs pending
 * deletions, and empties the record and the tick hook, so no test sees another test's events or
 * hook. Load wraps LoadPanel and adds the load error text to a failed expectation.
 */
#include "platform_fixture.h"

#include <QCoreApplication>

namespace {

// Shared by every callback and every test in the process; only TearDown empties it.
std::vector<UiEventRecord> events;
std::function<void()> onTick;

int PanelCallback(int panel, int event, void*, int, int)
{
    events.push_back({UiEventRecord::Panel, panel, 0, event});
    return 0;
}

int CtrlCallback(int panel, int control, int event, void*, int, int)
{
    events.push_back({UiEventRecord::Control, panel, control, event});
    return 0;
}

int TimerCallback(int panel, int control, int event, void*, int, int)
{
    events.push_back({UiEventRecord::Control, panel, control, event});
    // The hook runs after the tick is pushed, so it already finds its own tick in Events.
    if (onTick)
        onTick();
    return 0;
}

void MenuCallback(int menuBar, int item, void*, int panel)
{
    events.push_back({UiEventRecord::Menu, menuBar, item, panel});
}

} // namespace

void PlatformTest::SetUpTestSuite()
{
    // The static flag makes the registration happen once per process, even if the suite set-up
    // runs again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    static const ControlName names[] = {
        {TMAIN_TIMER, "TMAIN_TIMER"},
        {TPAGE_CAPTION, "TPAGE_CAPTION"},
        {TCTRL_CHECK, "TCTRL_CHECK"},
        {TCTRL_BUTTON, "TCTRL_BUTTON"},
        {TCTRL_TEXT, "TCTRL_TEXT"},
        {TCTRL_RING, "TCTRL_RING"},
        {TCTRL_SPIN, "TCTRL_SPIN"},
        {TCTRL_LABEL, "TCTRL_LABEL"},
        {TCTRL_NUMERIC, "TCTRL_NUMERIC"},
        {TCTRL_LED, "TCTRL_LED"},
        {TCTRL_STATUS, "TCTRL_STATUS"},
        {TCTRL_PASSWORD, "TCTRL_PASSWORD"},
        {TCTRL_ADDRESS, "TCTRL_ADDRESS"},
        {TPOPUP_TEXT, "TPOPUP_TEXT"},
        {TCHILD_LABEL, "TCHILD_LABEL"},
        {TBADCB_BUTTON, "TBADCB_BUTTON"},
        {TMISS_PRESENT, "TMISS_PRESENT"},
        {TMISS_GONE, "TMISS_GONE"},
        {TWRONG_BUTTON, "TWRONG_BUTTON"},
        {MENUBAR_TFILE, "MENUBAR_TFILE"},
        {MENUBAR_TFILE_ONE, "MENUBAR_TFILE_ONE"},
        {MENUBAR_TFILE_TWO, "MENUBAR_TFILE_TWO"},
        {MENUBAR_TVIEW, "MENUBAR_TVIEW"},
        {MENUBAR_TVIEW_PAGE, "MENUBAR_TVIEW_PAGE"},
    };
    RegisterControlNames(names, static_cast<int>(std::size(names)));
    // All four panels share one function; their records differ only by panel handle.
    for (const char* name : {"CBF_TMAIN", "CBF_TPAGE", "CBF_TCTRL", "CBF_TPOPUP"})
        RegisterPanelCallback(name, PanelCallback);
    RegisterCtrlCallback("CBF_CtrlTest", CtrlCallback);
    RegisterCtrlCallback("CBF_TimerTest", TimerCallback);
    RegisterMenuCallback("CBF_MenuBarTFile", MenuCallback);
    RegisterMenuCallback("CBF_MenuBarTView", MenuCallback);
}

void PlatformTest::TearDown()
{
    DiscardAllPanels();
    // Sending the DeferredDelete events runs any deleteLater deletions now, so no widget from this
    // test lingers into the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    events.clear();
    onTick = nullptr;
}

std::string PlatformTest::TestFile()
{
    return QUARVEL_SOURCE_DIR "/tests/ui/platform/data/PlatformTest.uir";
}

int PlatformTest::Load(int parent, int resourceNumber)
{
    const int handle = LoadPanel(parent, TestFile(), resourceNumber);
    EXPECT_GT(handle, 0) << "panel " << resourceNumber << ": " << LastPanelLoadError();
    return handle;
}

std::vector<UiEventRecord>& PlatformTest::Events()
{
    return events;
}

// The handle is not compared, so matching events from every panel or menu bar are counted
// together.
int PlatformTest::Count(UiEventRecord::Source source, int id, int event)
{
    int n = 0;
    for (const UiEventRecord& e : events)
        n += e.source == source && e.id == id && e.event == event ? 1 : 0;
    return n;
}

std::function<void()>& PlatformTest::OnTick()
{
    return onTick;
}
