// Topics: every station, sensor and prefix maps to a valid MQTT topic.
//
//   <prefix>/<station>/<sensor>   readings
//   <prefix>/<station>/state      the station's retained online state
//   <prefix>/<station>/events     the station's events
//   <prefix>/<station>/meta       kept for the station's own description
//
// A station or sensor name becomes one topic level (TopicLevel): invalid
// UTF-8, NUL and other control characters (U+0000 to U+001F, U+007F to
// U+009F), Unicode non-characters (U+FFFE, U+FFFF and the like, U+FDD0 to
// U+FDEF), '+', '#' and '/' each become '_'; a leading '$' becomes '_' (topics
// beginning with '$' are the broker's own and hidden from '#'); an empty name
// becomes '_'. A sensor level also never equals one of the station's own
// levels: "state", "events" and "meta" get a trailing '_', and a sensor
// without a name publishes as "_<slot>". The payloads keep the names as they
// are. The prefix is the operator's: it is checked, never changed.
#pragma once

#include <array>
#include <string>

// A name as one topic level, valid for any broker.
std::string TopicLevel(const std::string& name);
// A sensor's level: TopicLevel, and never one of the station's own levels.
std::string SensorTopicLevel(const std::string& sensorName, int slot);
// <prefix>/<station level>/<level>; the prefix left out when empty. The level
// is given as it goes into the topic ("state", "events", "meta" or a sensor level).
std::string StationTopic(const std::string& prefix, const std::string& station,
                         const std::string& level);
// The topic of a sensor's readings.
std::string SensorTopic(const std::string& prefix, const std::string& station,
                        const std::string& sensorName, int slot);
// The station's queue folder under the queue root: its topic level, and never
// "." or ".." or hidden (a leading '.' becomes '_').
std::string StationFolderName(const std::string& station);

// False with the reason when the prefix is not a usable topic prefix: an
// empty level ("/a", "a/", "a//b"), '+' or '#', a leading '$', control
// characters or invalid UTF-8.
bool CheckTopicPrefix(const std::string& prefix, std::string& error);
// Two sensors (names by slot 1 to 8, index 0 unused) that would publish to
// the same topic: the refusal naming both, or "" when every topic is its own.
std::string SensorTopicClash(const std::array<std::string, 9>& names,
                             const std::array<bool, 9>& active, const std::string& prefix,
                             const std::string& station);
