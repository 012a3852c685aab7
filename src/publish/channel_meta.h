// The channel settings on the broker: a retained message per sensor on
// <prefix>/<station>/<sensor>/meta with its channels' names, units, scaling
// and limits, and the engineering values of the channels that have a gain
// added to each reading message as "eng" (its raw "values" unchanged).
//
//   {"station":"line1","sensor":"Pump","staleAfter":5,"channels":{"1":{"name":"Pressure",
//    "unit":"bar","gain":0.01,"offset":0,"decimals":2,"low":1.5,"high":9,"deadband":0.1}}}
//   {"station":"line1",...,"values":{"1":952,"3":-4},"eng":{"1":9.52}}
#pragma once

#include "core/channels/channel_settings.h"

#include <array>
#include <cstdint>
#include <string>

// The meta message's topic and payload; a sensor without settings has
// "channels":{} (a historian learns that there are none).
std::string ChannelMetaTopic(const std::string& prefix, const std::string& station,
                             const std::string& sensor, int slot);
std::string ChannelMetaPayload(const std::string& station, const std::string& sensor,
                               const SensorChannels* settings);
// Adds "eng" to a reading payload (which ends with '}') for the channels in
// "values" (channels[n - 1]) whose settings have a gain; nothing without any.
void AddEngineeringValues(std::string& payload, const SensorChannels* settings,
                          const std::array<std::int16_t, 16>& values,
                          const std::array<bool, 16>& channels);
