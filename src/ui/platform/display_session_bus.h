// The session bus of the X display the program runs on.
//
// A program on an X display without DBUS_SESSION_BUS_ADDRESS (a bare X server,
// Xvfb, a remote display) has D-Bus "autolaunch" the session bus: it runs
// dbus-launch, which connects to the display, finds the bus that an earlier
// program started there (or starts one) and prints its address. Qt's
// accessibility bridge asks for the session bus while the first panel is
// built, so every start waited for that process. The address is read here
// instead, over the application's own display connection, where dbus-launch
// keeps it.
#pragma once

#include <QByteArray>

#include <optional>

struct xcb_connection_t;

namespace uip {

// The address of the session bus that D-Bus started for `user` on the display
// of `connection`, as dbus-launch keeps it: the owner of the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id> carries it in its property
// _DBUS_SESSION_BUS_ADDRESS. Nothing when the display has no such bus or the
// property holds no bus address.
std::optional<QByteArray> DisplaySessionBusAddress(xcb_connection_t* connection,
                                                   const QByteArray& user,
                                                   const QByteArray& machineId);

// This machine's D-Bus machine id, as D-Bus reads it; empty when there is none.
QByteArray LocalMachineId();

// Without a DBUS_SESSION_BUS_ADDRESS, gives the program the session bus that
// D-Bus started for its X display, so that nothing runs dbus-launch to find
// it. Does nothing off X11, with an address already set (even an empty one),
// or when the display has no bus yet: D-Bus then starts one as before.
// Sets the environment, so call it while no other thread reads it.
void AdoptDisplaySessionBus();

} // namespace uip
