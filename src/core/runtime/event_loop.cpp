#include "core/runtime/event_loop.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

constexpr const char* kNoGlib = "QT_NO_GLIB";

bool& SetHere()
{
    static bool set = false; // one per process: the event loop choice
    return set;
}

} // namespace

void ChooseEventLoop()
{
    // Qt on other systems than Linux has no GLib loop and reads nothing here.
    if (qEnvironmentVariableIsSet(kNoGlib))
        return;
    qputenv(kNoGlib, QByteArray("1"));
    SetHere() = true;
}

void EventLoopChosen()
{
    if (!SetHere())
        return;
    qunsetenv(kNoGlib);
    SetHere() = false;
}
