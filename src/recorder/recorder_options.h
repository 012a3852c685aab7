// The recorder's command line.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RecorderOptions {
    std::string configPath;
    std::map<int, std::string> parameters; // --param N=VALUE, N 6..10
    bool requireAll = false;
    bool replace = false;
    std::string eventsPath; // empty: standard error only
    std::string outputBase; // --output-file: the file that stands for the file dialog's choice
    std::string publishUrl; // --publish mqtt://HOST:PORT/PREFIX, over the publishing settings
    std::string station;    // --station NAME, over the publishing settings
    bool help = false;
    bool version = false;
};

// Reads the arguments (without the program name). False with the reason in
// error when they cannot be used.
bool ParseRecorderOptions(const std::vector<std::string>& arguments, RecorderOptions& options,
                          std::string& error);
// What --help prints.
std::string RecorderHelpText();
