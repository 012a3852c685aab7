// The configuration record lives in the controls of the configuration panels;
// these read it from and write it to them.
#pragma once

#include "core/configuration/config_record.h"

ConfigRecord ReadConfigRecord();
void WriteConfigRecord(const ConfigRecord& record);

// Start-up: the panels get the initial record (the load defaults, with the
// output directory set to the user's home directory).
void SetInitialConfigRecord();
