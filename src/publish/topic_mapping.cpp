/*
 * Turns operator-given station and sensor names into single MQTT topic levels, builds full topics
 * from them, and checks the operator's prefix without changing it. Decode walks UTF-8 one sequence
 * at a time and Refused flags the code points brokers reject. TopicLevel replaces each failure
 * with '_', while CheckTopicPrefix refuses the prefix with a reason instead. SensorTopicLevel and
 * SensorTopic keep sensor levels apart from the station's own levels, and SensorTopicClash
 * compares every pair of active sensor topics so that no two sensors share one.
 */
#include "publish/topic_mapping.h"

#include <cstdint>

namespace {

// An upper bound in bytes, checked before the prefix is decoded.
constexpr std::size_t kLongestPrefix = 1024;

// The length of the UTF-8 sequence at text[at] and its code point, or 0 when
// the bytes there are not a valid, shortest encoding.
std::size_t Decode(const std::string& text, std::size_t at, char32_t& code)
{
    // Bytes are read relative to at; those after the lead are read only once the whole sequence is
    // known to fit inside text.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The lead byte's high bits give the length and its low bits start the code point; e.g. C3 A9
    // gives length 2 and code 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and UTF-16 surrogates are rejected; e.g. C0 80 decodes
    // to 0, below the lowest two-byte value 0x80, so 0 is returned.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// What MQTT brokers and client libraries refuse in a topic, beside invalid UTF-8.
bool Refused(char32_t code)
{
    // The last test matches the last two code points of every plane: U+FFFE and U+FFFF, U+1FFFE
    // and U+1FFFF, and so on.
    return code <= 0x1F || (code >= 0x7F && code <= 0x9F) || (code >= 0xFDD0 && code <= 0xFDEF) ||
           (code & 0xFFFE) == 0xFFFE;
}

bool IsStationLevel(const std::string& level)
{
    return level == "state" || level == "events" || level == "meta";
}

} // namespace

std::string TopicLevel(const std::string& name)
{
    std::string level;
    level.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        char32_t code = 0;
        const std::size_t length = Decode(name, at, code);
        // An undecodable byte advances by one, so each bad byte becomes its own '_'; a valid but
        // refused sequence becomes a single '_' however many bytes it had.
        if (length == 0 || Refused(code) || code == '+' || code == '#' || code == '/') {
            level += '_';
            at += length == 0 ? 1 : length;
        } else {
            level.append(name, at, length);
            at += length;
        }
    }
    if (level.empty())
        return "_";
    // The '$' test runs after replacement, so only a '$' the name itself began with is changed;
    // "$SYS" becomes "_SYS".
    if (level[0] == '$')
        level[0] = '_';
    return level;
}

std::string SensorTopicLevel(const std::string& sensorName, int slot)
{
    // E.g. slot 3 without a name publishes as "_3".
    if (sensorName.empty())
        return std::string(1, '_').append(std::to_string(slot));
    std::string level = TopicLevel(sensorName);
    // Tested on the mapped level, so "state" becomes "state_"; a name that already reads "state_"
    // stays as it is, and SensorTopicClash catches it meeting "state".
    if (IsStationLevel(level))
        level += '_';
    return level;
}

std::string StationTopic(const std::string& prefix, const std::string& station,
                         const std::string& level)
{
    std::string topic = prefix.empty() ? std::string() : prefix + "/";
    // Only the station goes through TopicLevel; the level is appended as given, so callers pass an
    // already mapped sensor level.
    return topic + TopicLevel(station) + "/" + level;
}

std::string SensorTopic(const std::string& prefix, const std::string& station,
                        const std::string& sensorName, int slot)
{
    return StationTopic(prefix, station, SensorTopicLevel(sensorName, slot));
}

std::string StationFolderName(const std::string& station)
{
    std::string folder = TopicLevel(station);
    // TopicLevel never returns an empty string, so the first character exists; "." becomes "_" and
    // ".." becomes "_.".
    if (folder[0] == '.')
        folder[0] = '_';
    return folder;
}

bool CheckTopicPrefix(const std::string& prefix, std::string& error)
{
    if (prefix.empty())
        return true;
    const auto refuse = [&](const std::string& why) {
        error = "The topic prefix " + why;
        return false;
    };
    if (prefix.size() > kLongestPrefix)
        return refuse("is longer than " + std::to_string(kLongestPrefix) + " bytes.");
    for (std::size_t at = 0; at < prefix.size();) {
        char32_t code = 0;
        const std::size_t length = Decode(prefix, at, code);
        if (length == 0)
            return refuse("is not valid UTF-8.");
        if (Refused(code))
            return refuse(code == 0 ? "can not hold a NUL character (%00)."
                                    : "can not hold control characters (such as a tab).");
        at += length;
    }
    // '+' and '#' are ASCII, and no multi-byte UTF-8 sequence contains those bytes, so a plain
    // byte search finds them.
    if (prefix.find_first_of("+#") != std::string::npos)
        return refuse("can not hold + or #: " + prefix);
    if (prefix[0] == '$')
        return refuse("can not begin with $: such topics are the broker's own ($SYS) and hidden "
                      "from subscribers to #: " +
                      prefix);
    // The prefix is non-empty here, so front and back exist.
    if (prefix.front() == '/' || prefix.back() == '/' || prefix.find("//") != std::string::npos)
        return refuse("can not begin or end with / or hold an empty level (//): " + prefix);
    return true;
}

std::string SensorTopicClash(const std::array<std::string, 9>& names,
                             const std::array<bool, 9>& active, const std::string& prefix,
                             const std::string& station)
{
    // Slot 0 is skipped, the inner loop ends at once for an inactive a, and each pair is compared
    // once, so the first clash in slot order is the one reported.
    for (std::size_t a = 1; a < names.size(); ++a) {
        for (std::size_t b = a + 1; b < names.size() && active[a]; ++b) {
            const std::string topic = SensorTopic(prefix, station, names[a], static_cast<int>(a));
            if (active[b] && topic == SensorTopic(prefix, station, names[b], static_cast<int>(b)))
                return "Sensor " + std::to_string(a) + " (" + names[a] + ") and sensor " +
                       std::to_string(b) + " (" + names[b] + ") would publish to the same topic " +
                       topic + "; give one of them another name.";
        }
    }
    return {};
}
