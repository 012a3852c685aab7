// What every layer needs of the running program and nothing of the screen:
// nested event processing, the elapsed-time clock, file information, the
// and the program directory. Qt Core only, so that a program
// without a display runs the same acquisition code as the window does.
#pragma once

#include <functional>
#include <string>

// Runs every pending event and callback and returns at once; when none was
// pending, waits for the next one for at most about 10 ms instead of spinning.
int ProcessSystemEvents();
// The same, waiting at most `seconds` (0 to 60) when nothing was pending. A
// caller whose state changes only through events (timers, arriving bytes,
// operator input) waits as long as it can afford; one that waits for a moment
// passes the time left until it.
int ProcessSystemEventsFor(double seconds);
// Runs events and callbacks for `seconds` (at most 60), asking the event loop to
// leave descriptor notifiers out: a caller that lets bytes gather stays
// responsive to operator input, timers and posted work while the bytes wait.
// Only some event loops honour that (GLib's does not): a caller whose
// descriptors must not wake it also turns their notifiers off meanwhile
// (HoldTCPDataReady). Returns early, after the event that made it so, once
// `done` says true.
using WaitDone = std::function<bool()>;
void ProcessEventsExceptNotifiersFor(double seconds, const WaitDone& done);
// From now on the three above return at once and deliver nothing. For the
// end of a program whose window system has gone: its event processing would
// end the process from inside (Qt's X11 platform calls exit()), so whatever
// still runs before the program ends must not process events.
void EndEventProcessing();

double Timer(); // seconds since an arbitrary origin, never decreasing

int GetProjectDir(std::string& directory); // directory of the executable
// 1 and the size when a file exists at the path, 0 when none does.
int GetFileInfo(const std::string& path, long long& size);

// The program directory, read once at start-up (GetProjectDir).
const std::string& ProgramDirectory();
void SetProgramDirectory(const std::string& directory);
// A file in the program directory: the directory, the native separator, the name.
std::string ProgramFilePath(const std::string& fileName);
