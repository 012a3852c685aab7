// Configuration records for the configuration tests.
#pragma once

#include "core/configuration/config_record.h"

#include <string>

inline SensorSettings& Slot(ConfigRecord& record, int slot)
{
    return record.sensors[static_cast<std::size_t>(slot - 1)];
}

// A record with every field away from its default, texts within their
// capacities and numbers outside the listed values where the field allows.
inline ConfigRecord UnusualRecord()
{
    ConfigRecord r = DefaultConfigRecord();
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        SensorSettings& s = Slot(r, slot);
        s.name = "Pump \"" + std::to_string(slot) + "\"\t\\";
        s.enable = slot % 2;
        s.protocol = static_cast<std::uint16_t>(slot % 2 == 0 ? 1 : 2);
        s.comPort = static_cast<std::uint16_t>(60000 + slot);
        s.baudRateIndex = 7;
        s.ipAddress = "192.168.0." + std::to_string(slot);
        s.portNumber = "";
    }
    for (std::size_t n = 0; n < r.parameters.size(); ++n) {
        r.parameters[n].enable = 1;
        r.parameters[n].text = "Parameter text \xC3\xA9 " + std::to_string(n);
    }
    r.output.saveData = 1;
    r.output.directory = "/home/operator/" + std::string(200, 'd');
    r.output.extension = "csv";
    r.output.manualName = 1;
    r.output.automaticName = 1;
    r.output.parameterInFile.fill(1);
    r.output.dataSave.fill(1);
    r.output.dataSave[15] = 0;
    r.recordMode = {2, 65535, 0};
    return r;
}
