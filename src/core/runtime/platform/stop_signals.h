// SIGINT and SIGTERM ask the program to stop; SIGHUP asks for its event file
// to be reopened. The handlers only note the signal (a byte into a pipe); the
// actions run on the program's thread, from its event processing. Installed
// once per program, after its application object exists.
#pragma once

#include <functional>

void InstallSignalActions(std::function<void()> stop, std::function<void()> hangUp);
