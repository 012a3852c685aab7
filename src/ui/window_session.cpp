#include "ui/window_session.h"

// All three are made on the heap and never destroyed by the program's exit: what
// they hold (sockets, ports, timers) is closed by EndWindowSession while the
// event loop still exists, never by static destruction after it has gone.
AcquisitionSession& WindowSession()
{
    static auto* session = new AcquisitionSession(SystemClock());
    return *session;
}

EventLog& WindowEventLog()
{
    static auto* log = new EventLog(SystemClock());
    return *log;
}

SlotReconnector& WindowReconnector()
{
    static auto* reconnector = new SlotReconnector(WindowSession());
    return *reconnector;
}

void EndWindowSession()
{
    WindowSession().sinks().detachAll();
    WindowSession().reset();
    WindowEventLog().closeFile();
}
