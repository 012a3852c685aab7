/*
 * Builds the JSON text of a sensor's retained meta message and adds engineering values to reading
 * payloads by appending strings. Quoting comes from JsonString, and number text comes from
 * SettingNumberText or FormatNumber.
 */
#include "publish/channel_meta.h"

#include "publish/message_format.h"
#include "publish/topic_mapping.h"

namespace {

// The value starts with a comma, so it must follow a field already written into the object.
void AddNumber(std::string& out, const char* key, double value)
{
    out += ",\"";
    out += key;
    out += "\":";
    out += SettingNumberText(value);
}

} // namespace

std::string ChannelMetaTopic(const std::string& prefix, const std::string& station,
                             const std::string& sensor, int slot)
{
    return SensorTopic(prefix, station, sensor, slot) + "/meta";
}

std::string ChannelMetaPayload(const std::string& station, const std::string& sensor,
                               const SensorChannels* settings)
{
    std::string out = "{\"station\":" + JsonString(station);
    out += ",\"sensor\":";
    out += JsonString(sensor);
    if (settings != nullptr && settings->staleAfter)
        AddNumber(out, "staleAfter", *settings->staleAfter);
    out += ",\"channels\":{";
    bool first = true;
    // The null check sits in the loop condition, so a sensor without settings still closes an
    // empty channels object. Keys are 1-based, and channels with nothing set are left out. Gain
    // defaults to 1; low and high appear only when set.
    for (int n = 1; settings != nullptr && n <= kChannelCount; ++n) {
        const ChannelSettings& c = settings->channels[static_cast<std::size_t>(n - 1)];
        if (!c.anything())
            continue;
        out += first ? "\"" : ",\"";
        first = false;
        out += std::to_string(n);
        out += "\":{\"name\":";
        out += JsonString(ChannelLabel(c, n));
        out += ",\"unit\":";
        out += JsonString(c.unit);
        AddNumber(out, "gain", c.gain.value_or(1.0));
        AddNumber(out, "offset", c.offset);
        AddNumber(out, "decimals", c.shownDecimals());
        if (c.low)
            AddNumber(out, "low", *c.low);
        if (c.high)
            AddNumber(out, "high", *c.high);
        AddNumber(out, "deadband", c.deadband);
        out += '}';
    }
    out += "}}";
    return out;
}

void AddEngineeringValues(std::string& payload, const SensorChannels* settings,
                          const std::array<std::int16_t, 16>& values,
                          const std::array<bool, 16>& channels)
{
    // This needs a payload ending with its closing brace. That brace is removed, eng is added and
    // the object is closed again: {...} becomes {...,"eng":{"1":9.52}}.
    if (settings == nullptr || payload.empty() || payload.back() != '}')
        return;
    std::string eng;
    for (std::size_t n = 0; n < values.size(); ++n) {
        const ChannelSettings& c = settings->channels[n];
        if (!channels[n] || !c.gain)
            continue;
        eng += eng.empty() ? "\"" : ",\"";
        eng += std::to_string(n + 1);
        eng += "\":";
        eng += FormatNumber(c.engineering(values[n]), c.shownDecimals());
    }
    if (eng.empty())
        return;
    payload.pop_back();
    payload += ",\"eng\":{";
    payload += eng;
    payload += "}}";
}
