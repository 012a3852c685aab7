// Topics and payloads of the published messages.
//
//   <prefix>/<station>/<sensor>   one message per reading:
//     {"station":"line1","slot":2,"sensor":"Pump 2","time":"2026-12-16T20:10:08.123+01:00",
//      "seq":1042,"values":{"1":17,"3":-4}}
//   <prefix>/<station>/events     run start and stop, sensor loss and recovery, queue drops:
//     {"station":"line1","time":"...","event":"sensor lost","slot":2,"sensor":"Pump 2",
//      "text":"..."}
//   <prefix>/<station>/state      "online" (retained); "offline" (retained, also the last will)
//
// A name used in a topic level has '+', '#', '/' and control characters
// replaced by '_' (an empty name becomes "_"); the payload keeps it as it is.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

// A name made safe for one topic level, as valid UTF-8.
std::string TopicSafe(const std::string& name);
// <prefix>/<station>/<level>, the prefix left out when empty; station and level made safe.
std::string StationTopic(const std::string& prefix, const std::string& station,
                         const std::string& level);
// The time in ISO 8601 with milliseconds and the local offset from UTC.
std::string IsoTime(std::chrono::system_clock::time_point time);
// A JSON string literal of the text (invalid UTF-8 replaced).
std::string JsonString(const std::string& text);

// channels[n - 1] true: channel n is in "values".
std::string ReadingPayload(const std::string& station, int slot, const std::string& sensor,
                           std::chrono::system_clock::time_point time, std::uint64_t seq,
                           const std::array<std::int16_t, 16>& values,
                           const std::array<bool, 16>& channels);
// slot 0: an event of the station, without "slot" and "sensor".
std::string EventPayload(const std::string& station, std::chrono::system_clock::time_point time,
                         const std::string& event, int slot, const std::string& sensor,
                         const std::string& text);
