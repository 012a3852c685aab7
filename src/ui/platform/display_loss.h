// The X display going away under the program.
//
// Qt's X11 platform plugin checks its display connection each time it
// processes events. Once the connection is broken (the X server ended, a
// forwarded display dropped) it writes the warning "The X11 connection broke
// (error N). Did the X11 server die?" and calls exit(1) right there, from
// inside the event processing: inside a recording cycle's wait, a modal
// dialog or the main loop. exit() would run the static destructors while the
// code that processed the events is still on the stack, and a run under way
// would never reach its end.
//
// The warning is the last moment at which the program still has control: it
// is passed to the message handler before exit() is called. WatchDisplayLoss
// installs a handler that lets every message through as before and, when the
// message is that warning on the thread that made the application and the
// application's X connection has indeed failed, calls the given end. The end
// must not return (it ends the process with std::_Exit); if it does, Qt goes
// on to exit(1).
#pragma once

namespace uip {

using DisplayLossEnd = void (*)();

// False (and nothing watched) where the application has no X11 connection:
// another platform, or no application yet. Call on the application's thread.
bool WatchDisplayLoss(DisplayLossEnd end);
// The handler that was in place before is put back; the end is no longer called.
void StopWatchingDisplayLoss();

} // namespace uip
