// The configuration that tests of whole runs start from: no sensor enabled,
// rows saved into automatically named .dat files in `directory`, no DATA
// value ticked yet.
#pragma once

#include "core/configuration/config_record.h"

#include <string>

inline ConfigRecord StationRecord(const std::string& directory = {})
{
    ConfigRecord record = DefaultConfigRecord();
    for (SensorSettings& sensor : record.sensors)
        sensor.enable = 0;
    OutputFileSettings& o = record.output;
    o.saveData = 1;
    o.manualName = 0;
    o.automaticName = 1;
    o.directory = directory;
    o.extension = "dat";
    o.dataSave.fill(0);
    return record;
}
