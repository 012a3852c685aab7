// The event loop the program runs on. Qt picks GLib's on Linux; the program
// asks for Qt's own instead. GLib's loop cannot leave descriptor notifiers
// out of a round of events (QEventLoop::ExcludeSocketNotifiers), so a stream
// round that lets bytes gather must turn the sockets' read notifiers off and
// on again, and every turn wakes GLib's loop through a descriptor of its own
// (two system calls a socket and round). Qt's own loop honours the flag, and
// its rounds are cheaper. Nothing in the program needs GLib's loop: its file
// dialogs are Qt's own, and assistive technology is reached over D-Bus, which
// Qt serves from any loop.
#pragma once

// Before the application object is made. A choice the user made in the
// environment (QT_NO_GLIB set, even to nothing) stays as it is.
void ChooseEventLoop();
// Once the application object is made: the programs started from this one
// get the environment as it was.
void EventLoopChosen();
