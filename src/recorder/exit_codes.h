// The recorder's exit codes (also listed by --help and in the README).
#pragma once

enum RecorderExit : int {
    kExitDone = 0,          // the count was reached, or a stop signal ended the run
    kExitUsage = 2,         // bad command line
    kExitConfiguration = 3, // the configuration file cannot be read or asks the impossible
    kExitParameter = 4,     // a product parameter is missing or holds a forbidden sign
    kExitSensor = 5,        // --require-all and a sensor could not be connected
    kExitOutputRefused = 6, // an output file exists with another header, or a path is refused
    kExitOutputFailed = 7,  // an output file cannot be created or appended to
    kExitEventLog = 8,      // the --events file cannot be opened
    kExitPublishing = 9,    // publishing is asked for and its settings or queue cannot be used
};
