// What the windowed program plugs into the layers below it: the value
// displays, the output file writer, the link loss display, the event log and
// the reconnector of lost sensors as sinks of the acquisition cycle, the main
// panel's timer control as its pacing clock, and the wait cursor as the busy
// indicator. A program without a display plugs in its own.
#pragma once

class EventLogSink;

void InstallProgramSeams();
void RemoveProgramSeams();
// Only the seams that draw: the value displays, the link-loss display, the
// trends and the stale values as sinks, and the wait cursor. The output file
// writer, the event log and the reconnector stay attached.
void DetachDisplaySeams();

// The window's event log sink (its reconnector: ui/window_session.h).
EventLogSink& WindowEventLogSink();
