#include "app/program_seams.h"

#include "acquisition/acquisition.h"
#include "acquisition/events/event_log.h"
#include "acquisition/output_file.h"
#include "acquisition/reconnect.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "display/link_loss_display.h"
#include "display/stale_values.h"
#include "display/value_displays.h"
#include "recording/pacing_timer.h"
#include "recording/run_status_line.h"
#include "trends/trend_sink.h"
#include "ui/platform/ui_platform.h"

namespace {
void WaitCursor(int on)
{
    SetWaitCursor(on);
}

// A try that found no sensor, as an event of its slot.
void ReportTry(int slot, bool connected, double nextWait)
{
    if (!connected)
        AddEvent("reconnect", slot,
                 "no answer; next try in " + std::to_string(static_cast<int>(nextWait)) + " s");
}
} // namespace

SlotReconnector& WindowReconnector()
{
    static SlotReconnector reconnector;
    return reconnector;
}

EventLogSink& WindowEventLogSink()
{
    static EventLogSink events;
    return events;
}

void InstallProgramSeams()
{
    AttachSink(ValueDisplaySink());
    AttachSink(OutputFileSink());
    // After the displays: a loss shows "Sensor is Disconnected" first, then
    // when and where; the event log sees what the displays saw.
    AttachSink(LinkLossDisplaySink());
    AttachSink(WindowEventLogSink());
    WindowReconnector().setReport(ReportTry);
    AttachSink(WindowReconnector());
    AttachSink(TrendSink());
    AttachSink(StaleValueSink());
    StartStaleValueTimer();
    InstallRunStatusLine();
    SetPacingClock(&MainPanelPacingTimer());
    SetBusyIndicator(WaitCursor);
}

void RemoveProgramSeams()
{
    WindowReconnector().forgetAll();
    DetachSink(WindowReconnector());
    DetachSink(WindowEventLogSink());
    DetachSink(LinkLossDisplaySink());
    DetachSink(ValueDisplaySink());
    DetachSink(OutputFileSink());
    DetachSink(TrendSink());
    DetachSink(StaleValueSink());
    SetPacingClock(nullptr);
    SetBusyIndicator(nullptr);
}
