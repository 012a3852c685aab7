// Where the recording run stands, for the status line: its phase (the run's
// states beside the run flags), when its cycle began, and how the last run
// ended. Set by the run control as the run goes through its steps.
#pragma once

#include <cstdint>

enum class RunPhase {
    Idle,     // no run
    Starting, // the start steps: parameters, connections, output files
    Running,  // in the acquisition cycle (paused while the pause flag is 1)
    Stopping, // the cycle has returned: links close, menus come back
};

enum class RunEnding {
    None,       // no run yet
    NotStarted, // a start step refused, or the operator gave up
    Stopped,    // Stop recording, or the main window closed
    ByItself,   // a counted run made its passes
};

struct RunProgress {
    RunPhase phase = RunPhase::Idle;
    double cycleStartedAt = 0.0; // Timer() when the cycle began
    double endedAt = 0.0;        // Timer() when the last run ended
    bool stopAsked = false;      // Stop recording or the close box during this run
    RunEnding lastEnding = RunEnding::None;
    std::uint16_t lastPasses = 0; // passes the last polling run made
};

RunProgress& TheRunProgress();
