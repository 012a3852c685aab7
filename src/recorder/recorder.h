// The recorder: one recording run as a configuration file describes it,
// without a display and without questions. Runs on a QCoreApplication.
#pragma once

#include <string>
#include <vector>

// The whole program after the application object: reads the command line,
// runs the start steps and the acquisition cycle, and returns the exit code
// (recorder/exit_codes.h).
int RunRecorder(const std::vector<std::string>& arguments);
