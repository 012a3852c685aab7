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
// With batching on, one message holds the readings of one sensor in a short window:
//     {"station":"line1","slot":2,"sensor":"Pump 2","run":"...","readings":[
//      {"time":"...","seq":1042,"values":{"1":17}},{"time":"...","seq":1043,...}]}
// "run" tells one run of the publisher from another (its start time and a
// random part): a reading is known by station, sensor, run and seq.
// Topics: topic_mapping.h.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

// The time in ISO 8601 with milliseconds and the local offset from UTC.
std::string IsoTime(std::chrono::system_clock::time_point time);
// A JSON string literal of the text (invalid UTF-8 replaced).
std::string JsonString(const std::string& text);

// channels[n - 1] true: channel n is in "values"; none true: every channel is.
std::string ReadingPayload(const std::string& station, int slot, const std::string& sensor,
                           std::chrono::system_clock::time_point time, std::uint64_t seq,
                           const std::array<std::int16_t, 16>& values,
                           const std::array<bool, 16>& channels, const std::string& run);
// One reading of a batch: {"time":...,"seq":...,"values":{...}}.
std::string BatchedReading(std::chrono::system_clock::time_point time, std::uint64_t seq,
                           const std::array<std::int16_t, 16>& values,
                           const std::array<bool, 16>& channels);
// A batch: readings holds BatchedReading texts separated by commas.
std::string BatchPayload(const std::string& station, int slot, const std::string& sensor,
                         const std::string& run, const std::string& readings);
// A run id: the time in UTC and eight random hexadecimal digits, "20261217T173512Z-3fa9c1d0".
std::string NewRunId(std::chrono::system_clock::time_point now);
// slot 0: an event of the station, without "slot" and "sensor".
std::string EventPayload(const std::string& station, std::chrono::system_clock::time_point time,
                         const std::string& event, int slot, const std::string& sensor,
                         const std::string& text);
