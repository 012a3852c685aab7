// The configuration file's layout: every section and key, its value type, the
// default a load gives it when it is missing or unreadable, and the read limit
// of texts. One table drives both the load and the save, so the two always use
// the same names and types.
//
// Loading:
// - a key counts only when the store's get succeeds; otherwise the default;
// - texts longer than their read limit are cut to it;
// - communication protocol, COM port and baud rate index are taken modulo
//   65536;
// - a record mode, record interval or record count outside 0 to 65535 cannot
//   be held by its field and is treated as unreadable: it takes its default;
// - flags and every other number are kept as read, without range checks;
// - "GENERAL INFO" (file type and version) is never read: any file loads.
#pragma once

#include "core/configuration/config_record.h"

#include <string>

// The record held by the file at the path; a missing or unreadable file gives
// every field its default.
ConfigRecord LoadConfigRecordFromFile(const std::string& path);
// The same for a file of the program directory (a link in its place must lead
// beside it); readStatus gets the INI store's read status.
ConfigRecord LoadConfigRecordFromProgramFile(const std::string& path, int& readStatus);
// For a program that runs a configuration without asking (the recorder): the
// record of the file only when it is one, a readable configuration file (its
// "FILE TYPE:" says so) that enables at least one sensor. False with the
// reason otherwise.
bool LoadConfigurationOnly(const std::string& path, ConfigRecord& record, std::string& reason);
// Writes the whole record to the file at the path, replacing it. Returns the
// INI store's write status (0 or a negative code).
int SaveConfigRecordToFile(const ConfigRecord& record, const std::string& path);
