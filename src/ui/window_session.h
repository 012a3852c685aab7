// The window's acquisition session and event log: the one session whose
// links, run state and run record the panels show and the Run menu runs, and
// the log that View > Event log shows. The panels reach the session's records
// through the accessors below, under the names they have always used.
#pragma once

#include "acquisition/events/event_log.h"
#include "acquisition/reconnect.h"
#include "acquisition/session.h"

#include <array>
#include <cstdint>
#include <string>

// Made at the first use; it lives as long as the program (the program's end
// stops it: EndWindowSession).
AcquisitionSession& WindowSession();
EventLog& WindowEventLog();
// The window's reconnector of sensors that were lost, or that did not answer
// at the start, during a run (acquisition/reconnect.h).
SlotReconnector& WindowReconnector();
// Closes the session's links and files: the last step of a window's run
// before the user interface goes.
void EndWindowSession();

inline LinkState& Links()
{
    return WindowSession().links();
}
inline SlotLink& SlotOf(int slot)
{
    return SlotOf(Links(), slot);
}
inline ExchangeState& TheExchangeState()
{
    return Links().exchange;
}
inline RunState& TheRunState()
{
    return WindowSession().run();
}
inline RunRecord& TheRunRecord()
{
    return WindowSession().record();
}
inline std::array<std::int16_t, 16>& CurrentValues()
{
    return WindowSession().currentValues();
}
inline void AddEvent(const std::string& kind, int sensor, const std::string& detail)
{
    WindowEventLog().add(kind, sensor, detail);
}
