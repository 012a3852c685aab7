// The configuration file: the whole configuration record as INI text.
#pragma once

#include <string>

// The file the next load or save acts on (up to 259 bytes).
std::string& ConfigurationPath();

// Reads the file at the configuration path into the configuration panels,
// missing or unreadable keys taking their defaults, and refreshes the link
// state's and run record's copies. The caller then applies the panel rules.
void LoadConfigurationFile();
// Writes the configuration panels' record to the file at the configuration path.
void SaveConfigurationFile();

// Start-up step: configuration path := the program directory's StartupFile.cfg,
// loaded when it exists.
void LoadStartupConfiguration();
