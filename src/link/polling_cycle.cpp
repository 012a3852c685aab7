// The polling cycle of record modes 0 and 1: every pass broadcasts the poll
// request, waits for the tick of the main panel's pacing timer (and for the
// end of a pause), then takes whatever replies have arrived.
#include "link/acquisition.h"
#include "link/acquisition_display.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "recording/run_state.h"
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/platform/ui_platform.h"

namespace {

void SetPacingTimer(double intervalSeconds, int enabled)
{
    const int panel = Panels().mainPanel;
    if (enabled == 1)
        SetCtrlAttribute(panel, MAINP_TIMER, ATTR_INTERVAL, intervalSeconds);
    SetCtrlAttribute(panel, MAINP_TIMER, ATTR_ENABLED, enabled);
}

} // namespace

int CBF_TimerSlowDown(int, int, int event, void*, int, int)
{
    if (event == EVENT_TIMER_TICK)
        TheRunState().pacingFlag = 0;
    return 0;
}

void WaitForPacing()
{
    const RunState& run = TheRunState();
    while (run.pacingFlag == 1) {
        ProcessSystemEvents();
        ShowPendingValues(false);
        if (run.runFlag != 1)
            return;
    }
    while (run.pauseFlag == 1) {
        ProcessSystemEvents();
        ShowPendingValues(false);
        if (run.runFlag != 1)
            return;
    }
}

void RunPollingCycle()
{
    RunState& run = TheRunState();
    run.cycleCounter = 0;
    run.runFlag = 1;
    ResetShownValues();
    BuildRequest(kCommandPoll, 0, 0, 0); // for the whole run
    // The timer runs freely; each pass waits for the first tick after it
    // raised the pacing flag. An interval of 0 ticks as fast as events allow.
    SetPacingTimer(static_cast<double>(run.recordInterval), 1);

    // The run flag is tested only here: a stop during the wait still lets
    // the pass take the replies that have arrived.
    while (run.runFlag == 1) {
        run.pacingFlag = 1;
        BroadcastRequest();
        WaitForPacing();
        for (int s = 1; s < kLinkSlots; ++s) {
            if (SlotOf(s).active == 1)
                ReceiveHeader(s);
        }
        for (int s = 1; s < kLinkSlots; ++s) {
            const SlotLink& link = SlotOf(s);
            if (link.active == 1 && link.headerReceived == 1 && link.replyHeader.payloadLength > 0)
                ReceivePayload(s);
        }
        ShowPendingValues(false);
        ++run.cycleCounter; // wraps from 65535 to 0
        if (run.recordMode == kRecordModeCount && run.cycleCounter == run.recordCount)
            run.runFlag = 0;
    }
    SetPacingTimer(0.0, 0);
    ShowPendingValues(true);
}
