// The program's options, kept in Options.cfg in the program directory (read
// from the administrator's defaults while the program directory has none),
// never in a configuration file:
//
//   [OPTIONS]
//   RECONNECT LOST SENSORS = 1
//
// Configure > Options shows them; they take effect at once.
#pragma once

#include <string>

inline constexpr const char* kOptionsFile = "Options.cfg";

struct ProgramOptions {
    bool reconnectLostSensors = true;
};

// The options in force.
const ProgramOptions& CurrentOptions();
// Reads the options file (a missing or unreadable one gives the defaults) and
// puts its options in force.
void LoadProgramOptions();
// Puts options in force and saves them; false with the reason in error when
// the file could not be written (the options are in force all the same).
bool ApplyProgramOptions(const ProgramOptions& options, std::string& error);
// The options in force to the program: the window's reconnector and notice.
void PutOptionsInForce();
// Back to the defaults, without touching the file (a test's next case).
void ResetProgramOptions();
