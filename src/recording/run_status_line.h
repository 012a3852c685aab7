// The run's section of the main window's status line: the state (idle,
// starting, running, paused, stopping), the record mode, a counted run's
// pass and time left or else the elapsed time, rows written per sensor and
// rows per second; after a run, how it ended and the rows it wrote. Refreshed
// four times a second; a text too wide for the line is cut with an ellipsis.
#pragma once

#include "recording/run_progress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// What the section shows, taken at one moment.
struct RunStatusSnapshot {
    RunPhase phase = RunPhase::Idle;
    bool paused = false;
    std::uint16_t recordMode = 0;
    std::uint16_t recordInterval = 0;                 // seconds
    std::uint16_t recordCount = 0;                    // 0 counts as 65536 passes
    std::uint16_t passes = 0;                         // the cycle counter
    double elapsed = 0.0;                             // seconds since the cycle began
    bool saving = true;                               // the run's save-data flag
    std::array<std::optional<std::uint64_t>, 9> rows; // rows written of active slots 1..8
    double rowsPerSecond = 0.0;
    RunEnding lastEnding = RunEnding::None;
    std::uint16_t lastPasses = 0;
    double lastDuration = 0.0; // seconds the last run's cycle lasted
};

std::string RunStatusText(const RunStatusSnapshot& status);
// "1:02:03" or "2:03".
std::string DurationText(double seconds);

// Makes the status line on the main panel with the run's section in it.
void InstallRunStatusLine();
// The section's text now (refreshed first).
std::string CurrentRunStatusText();
