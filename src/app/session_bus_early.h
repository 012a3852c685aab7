// The session bus, connected early for Qt's accessibility bridge.
//
// On X11 the bridge connects to the session bus when the first panel sets its
// first accessible name, and the program waits until it is connected. Where
// no bus address is set (a bare X server, a remote session), D-Bus first runs
// dbus-launch to find the display's bus or start one: 10 to 40 ms of the
// start. EarlySessionBus makes that connection on a thread of its own while
// the program connects to the X server; the bridge then finds it made. It is
// the connection the bridge would make itself (Qt keeps one per process).
#pragma once

#include <thread>

class EarlySessionBus {
public:
    // Starts the connection where the program will run on X11 (the platform
    // that the environment or a -platform argument names); else does nothing.
    EarlySessionBus(int argc, char* argv[]);
    ~EarlySessionBus(); // waits for the connection
    EarlySessionBus(const EarlySessionBus&) = delete;
    EarlySessionBus& operator=(const EarlySessionBus&) = delete;

    // Whether the platform found is X11 (exposed for tests).
    static bool OnX11(int argc, char* argv[]);

private:
    std::thread connecting_;
};
