// The end of the program when its X display goes away under it (the X server
// ends, a forwarded display drops). Qt would end the process with exit(1)
// from inside its event processing (ui/platform/display_loss.h); the program
// ends there itself instead, in this order:
//
//  - no more event processing, and the seams that draw are detached: nothing
//    touches the display again;
//  - a run under way ends as a stop ends it: the cycle's final catch-up (every
//    row written whole, the output files closed), the links closed and a
//    stream stopped at the sensors, "run stop: the display was lost" in the
//    event log and its file, which is closed (a run still in its start steps:
//    "run start given up: ...");
//  - the publisher stops as at a normal end, the window session's links and
//    files close, the demonstration's simulator stops and its temporary
//    directory is removed;
//  - one line on standard error, and the process ends at once with
//    kDisplayLostExitCode: no static destructor runs under the code that was
//    processing events, which is still on the stack and never resumes.
//
// What a normal end saves from the window (the panel settings) is not saved.
#pragma once

class DemoSession;

inline constexpr int kDisplayLostExitCode = 3;

// Watches the display while it lives: from the start of the event loop to
// the end of the program. Nothing is watched without an X11 display.
class DisplayLossWatch {
public:
    // The demonstration, if one runs, is ended with the program.
    explicit DisplayLossWatch(DemoSession* demo);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};
