/*
 * Drives the main panel's timer control as the pacing clock. Start sets the interval and enables
 * the control, stop disables it, and each tick clears the run state's pacing flag.
 */
#include "recording/pacing_timer.h"

#include "acquisition/run_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

namespace {

void SetPacingTimer(double intervalSeconds, int enabled)
{
    const int panel = Panels().mainPanel;
    // Stopping leaves the interval as it was; only enabling sets it.
    if (enabled == 1)
        SetCtrlAttribute(panel, MAINP_TIMER, ATTR_INTERVAL, intervalSeconds);
    SetCtrlAttribute(panel, MAINP_TIMER, ATTR_ENABLED, enabled);
}

class PanelPacingTimer final : public PacingClock {
public:
    void start(double intervalSeconds) override { SetPacingTimer(intervalSeconds, 1); }
    void stop() override { SetPacingTimer(0.0, 0); }
};

} // namespace

PacingClock& MainPanelPacingTimer()
{
    static PanelPacingTimer timer;
    return timer;
}

// The timer control's callback: a tick clears the pacing flag.
int CBF_TimerSlowDown(int, int, int event, void*, int, int)
{
    // Other events leave the flag alone.
    if (event == EVENT_TIMER_TICK)
        TheRunState().pacingFlag = 0;
    return 0;
}
