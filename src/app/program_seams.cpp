/*
 * Wires the window program's value displays, output files, link-loss display, event log,
 * reconnector, trends, stale values and announcements into the session's sink list. It also hooks
 * up the pacing clock, busy indicator and run-start check. Removal undoes the non-drawing parts
 * and then calls DetachDisplaySeams, which can also run alone earlier.
 */
#include "app/program_seams.h"

#include "app/program_publisher.h"

#include "channels/window_channels.h"

#include "acquisition/acquisition.h"
#include "acquisition/events/event_log.h"
#include "acquisition/output_file.h"
#include "acquisition/reconnect.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "display/link_loss_display.h"
#include "display/slot_announcements.h"
#include "display/stale_values.h"
#include "display/value_displays.h"
#include "recording/pacing_timer.h"
#include "recording/run_control.h"
#include "recording/run_status_line.h"
#include "trends/trend_sink.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

namespace {
// Adapter from an int on/off flag to the platform wait cursor, stored as the links' busy hook.
void WaitCursor(int on)
{
    SetWaitCursor(on);
}

// A try that found no sensor, as an event of its slot.
void ReportTry(int slot, bool connected, double nextWait)
{
    // Successful tries log nothing; the wait is truncated, so 2.7 s reads "next try in 2 s".
    if (!connected)
        AddEvent("reconnect", slot,
                 "no answer; next try in " + std::to_string(static_cast<int>(nextWait)) + " s");
}
} // namespace

EventLogSink& WindowEventLogSink()
{
    static EventLogSink events(WindowEventLog());
    return events;
}

void InstallProgramSeams()
{
    SinkList& sinks = WindowSession().sinks();
    sinks.attach(ValueDisplaySink());
    sinks.attach(WindowSession().outputFiles());
    // After the displays: a loss shows "Sensor is Disconnected" first, then
    // when and where; the event log sees what the displays saw.
    sinks.attach(LinkLossDisplaySink());
    sinks.attach(WindowEventLogSink());
    // The report hook is set before the reconnector joins the sinks, so no try it makes as a sink
    // goes unreported.
    WindowReconnector().setReport(ReportTry);
    sinks.attach(WindowReconnector());
    sinks.attach(TrendSink());
    sinks.attach(StaleValueSink());
    sinks.attach(FileAnnouncementSink());
    StartStaleValueTimer();
    InstallRunStatusLine();
    InstallWindowChannels();
    WindowSession().setPacingClock(&MainPanelPacingTimer());
    Links().busy = WaitCursor;
    // Two sensors on one topic refuse the start, as they refuse the recorder's.
    SetRunStartCheck([](std::string& title) {
        title = "Publishing";
        return ProgramPublisherTopicClash();
    });
}

void DetachDisplaySeams()
{
    SinkList& sinks = WindowSession().sinks();
    sinks.detach(LinkLossDisplaySink());
    sinks.detach(ValueDisplaySink());
    sinks.detach(TrendSink());
    sinks.detach(StaleValueSink());
    sinks.detach(FileAnnouncementSink());
    Links().busy = nullptr;
}

void RemoveProgramSeams()
{
    // Pending reconnects are dropped before the reconnector leaves the sinks.
    WindowReconnector().forgetAll();
    SinkList& sinks = WindowSession().sinks();
    sinks.detach(WindowReconnector());
    sinks.detach(WindowEventLogSink());
    sinks.detach(WindowSession().outputFiles());
    RemoveWindowChannels();
    DetachDisplaySeams();
    WindowSession().setPacingClock(nullptr);
    SetRunStartCheck(nullptr);
}
