// SIGINT and SIGTERM ask the run to stop; SIGHUP asks for the event file to
// be reopened. The handlers only note the signal; the actions run on the
// program's thread, from its event processing.
#pragma once

#include <functional>

void InstallSignalActions(std::function<void()> stop, std::function<void()> hangUp);
