/*
 * Implements the channel settings: number parsing and formatting for the settings file and the
 * displays, the per-sensor table, and the checks that find a channel's first bad field. The table
 * keeps sensors in a vector in the order they were added. Every lookup compares names with
 * SameName, so "pump " and "PUMP" find the same entry. Readers call sensor, channel or
 * engineeringValue; writers call edit and then CheckSensorChannels before a save.
 */
#include "core/channels/channel_settings.h"

#include "core/channels/channel_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using channel_text::Trimmed;

// Letter case is folded for ASCII letters only; every other byte must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    return channel_text::SameNoCase(Trimmed(a), Trimmed(b));
}

// Builds the field prefix of a fault message: 3 and "Gain" give "DATA3 Gain".
std::string Field(int number, const char* key)
{
    return "DATA" + std::to_string(number) + " " + key;
}

// Bytes 0 to 31 and 127 count as control characters. The unsigned cast keeps bytes of 128 and
// above, such as those of UTF-8 letters, from counting.
bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

} // namespace

bool ParseChannelNumber(std::string_view text, double& value)
{
    text = Trimmed(text);
    // One leading plus is dropped because from_chars does not accept it; the check after it
    // rejects a second one, so "++2" fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    // Only decimal forms: from_chars would also take "inf" and "nan".
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    }
    double parsed = 0.0;
    // from_chars must consume the whole text, so "1.5x" stops early and fails. A value outside the
    // double range fails with an error code. value is left untouched on any failure.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string SettingNumberText(double value)
{
    // to_chars without a format gives the shortest text that reads back as the same double.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

bool ChannelSettings::anything() const
{
    // Compares with a default-made value, so a channel whose fields all equal the defaults counts
    // as having nothing, even when they were set explicitly.
    return *this != ChannelSettings{};
}

int ChannelSettings::shownDecimals() const
{
    if (decimals)
        return *decimals;
    // As many decimals as the step of one raw count needs, at most the limit.
    const double step = std::fabs(gain.value_or(1.0));
    int places = 0;
    for (double scale = 1.0; places < kChannelDecimalsLimit && step < scale * 0.9999999;
         scale /= 10.0)
        ++places;
    return places;
}

std::string ChannelLabel(const ChannelSettings& channel, int number)
{
    if (!channel.name.empty())
        return channel.name;
    return "DATA " + std::to_string(number);
}

std::string FormatNumber(double value, int decimals)
{
    // Decimals out of range are clamped, so -1 shows as 0 and 12 as 9.
    decimals = std::clamp(decimals, 0, kChannelDecimalsLimit);
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    // Very large values such as 1e300 do not fit 64 bytes in fixed notation, so they fall back to
    // the shortest form.
    if (written <= 0 || static_cast<std::size_t>(written) >= sizeof buffer)
        return SettingNumberText(value);
    // For example, -0.001 with 2 decimals prints "-0.00". Every character of that text is '-', '0'
    // or '.', so the sign is dropped.
    std::string text(buffer, static_cast<std::size_t>(written));
    // "-0.00" reads as a negative value that is not there.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string FormatEngineering(const ChannelSettings& channel, double value)
{
    std::string text = FormatNumber(value, channel.shownDecimals());
    if (!channel.unit.empty())
        text += " " + channel.unit;
    return text;
}

const SensorChannels* ChannelTable::sensor(std::string_view name) const
{
    // Linear search; the first matching sensor wins.
    for (const SensorChannels& sensor : sensors_) {
        if (SameName(sensor.sensor, name))
            return &sensor;
    }
    return nullptr;
}

const ChannelSettings* ChannelTable::channel(std::string_view sensorName, int channel) const
{
    // Channels are numbered from 1, so 0 and 17 give nullptr. A found sensor returns the slot even
    // when nothing is set on it; the slot then holds the defaults.
    if (channel < 1 || channel > kChannelCount)
        return nullptr;
    const SensorChannels* found = sensor(sensorName);
    return found != nullptr ? &found->channels[static_cast<std::size_t>(channel - 1)] : nullptr;
}

double ChannelTable::engineeringValue(std::string_view sensorName, int channel,
                                      std::int16_t raw) const
{
    const ChannelSettings* settings = this->channel(sensorName, channel);
    // Where no settings exist, the raw value is returned as it is. Default settings give the same
    // result, raw × 1 + 0.
    return settings != nullptr ? settings->engineering(raw) : static_cast<double>(raw);
}

SensorChannels& ChannelTable::edit(std::string_view name)
{
    for (SensorChannels& sensor : sensors_) {
        if (SameName(sensor.sensor, name))
            return sensor;
    }
    // A new sensor is stored under its trimmed name, so edit(" Pump ") names it "Pump". Adding
    // grows the vector, which can invalidate references returned by earlier calls to edit.
    SensorChannels& added = sensors_.emplace_back();
    added.sensor = std::string(Trimmed(name));
    return added;
}

void ChannelTable::remove(std::string_view name)
{
    // Removes every sensor whose name matches, not just the first one.
    std::erase_if(sensors_, [name](const SensorChannels& s) { return SameName(s.sensor, name); });
}

std::string CheckChannel(const ChannelSettings& channel, int number)
{
    // Fields are checked in declaration order and only the first fault is returned, so a name that
    // is too long hides a bad gain.
    if (channel.name.size() > kChannelNameLimit)
        return Field(number, "Name") + ": longer than " + std::to_string(kChannelNameLimit) +
               " characters";
    if (HasControlCharacter(channel.name))
        return Field(number, "Name") + ": holds a control character";
    if (channel.unit.size() > kChannelUnitLimit)
        return Field(number, "Unit") + ": longer than " + std::to_string(kChannelUnitLimit) +
               " characters";
    if (HasControlCharacter(channel.unit))
        return Field(number, "Unit") + ": holds a control character";
    // A gain of exactly 0 is refused, along with infinities and NaN; an unset gain is not checked.
    if (channel.gain && (*channel.gain == 0.0 || !std::isfinite(*channel.gain)))
        return Field(number, "Gain") + ": must be a number other than 0";
    if (!std::isfinite(channel.offset))
        return Field(number, "Offset") + ": must be a number";
    if (channel.decimals && (*channel.decimals < 0 || *channel.decimals > kChannelDecimalsLimit))
        return Field(number, "Decimals") + ": must be a whole number from 0 to " +
               std::to_string(kChannelDecimalsLimit);
    if (channel.low && !std::isfinite(*channel.low))
        return Field(number, "Low") + ": must be a number";
    if (channel.high && !std::isfinite(*channel.high))
        return Field(number, "High") + ": must be a number";
    // Written as !(low < high) so that equal limits fail too: Low 9 with High 9 gives "DATA1 Low:
    // must be below High (9)".
    if (channel.low && channel.high && !(*channel.low < *channel.high))
        return Field(number, "Low") + ": must be below High (" + SettingNumberText(*channel.high) +
               ")";
    // NaN fails isfinite, so it cannot pass as 0 or more.
    if (!std::isfinite(channel.deadband) || channel.deadband < 0.0)
        return Field(number, "Deadband") + ": must be a number of 0 or more";
    return {};
}

std::string CheckSensorChannels(const SensorChannels& sensor)
{
    // Channels 1 to 16 are checked before StaleAfter, so a channel fault is reported even when
    // StaleAfter is also bad.
    for (int n = 1; n <= kChannelCount; ++n) {
        std::string fault = CheckChannel(sensor.channels[static_cast<std::size_t>(n - 1)], n);
        if (!fault.empty())
            return fault;
    }
    if (sensor.staleAfter && (!std::isfinite(*sensor.staleAfter) || *sensor.staleAfter <= 0.0))
        return "StaleAfter: must be a number of seconds above 0";
    return {};
}
