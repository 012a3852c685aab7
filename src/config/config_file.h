// The configuration file: the whole configuration record as INI text.
#pragma once

#include <string>

// The file the next load or save acts on (up to 259 bytes).
std::string& ConfigurationPath();

// Reads the file at the configuration path into the configuration panels,
// missing or unreadable keys taking their defaults, and refreshes the link
// state's and run record's copies. The caller then applies the panel rules.
void LoadConfigurationFile();
// Writes the configuration panels' record to the file at the configuration path
// and refreshes the same copies. Returns 1 when saved; when the file cannot be
// written it stays as it was, the operator is told ("ATTENTION!") and the
// result is 0.
int SaveConfigurationFile();

// Start-up step: configuration path := the program directory's StartupFile.cfg,
// loaded when it exists.
void LoadStartupConfiguration();
