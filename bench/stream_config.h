// The configuration the soak benchmarks record with: eight TCP sensors of a
// simulator in record mode 2, every value saved, one file per sensor.
#pragma once

#include "core/configuration/config_record.h"
#include "support/sensor_sim.h"

#include <string>

inline ConfigRecord EightSensorStreamRecord(const SensorSim& sim, const std::string& directory)
{
    ConfigRecord record = DefaultConfigRecord();
    for (int s = 1; s <= 8; ++s) {
        SensorSettings& sensor = record.sensors[static_cast<std::size_t>(s - 1)];
        sensor.enable = 1;
        sensor.protocol = 1;
        sensor.ipAddress = "127.0.0.1";
        sensor.portNumber = std::to_string(sim.tcpPort(s));
    }
    record.output.saveData = 1;
    record.output.manualName = 0;
    record.output.automaticName = 1;
    record.output.directory = directory;
    record.output.extension = "dat";
    record.output.dataSave.fill(1);
    record.recordMode = {2, 1, 0};
    return record;
}
