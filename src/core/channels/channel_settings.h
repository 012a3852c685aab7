// Channel settings: what the sixteen data values of a sensor mean. Per
// sensor name and channel (DATA1 to DATA16) a name, a unit, the scaling to an
// engineering value (raw x Gain + Offset), the decimals it is shown with and
// the alarm limits (Low, High, Deadband) in engineering units, and per sensor
// how long it may stay silent before it is stale (StaleAfter).
//
// Kept in Channels.cfg (channel_file.h); the value displays, the alarms, the
// publisher and the plots read them through this table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kChannelCount = 16;
// Longest name and unit, in bytes.
inline constexpr std::size_t kChannelNameLimit = 40;
inline constexpr std::size_t kChannelUnitLimit = 16;
inline constexpr int kChannelDecimalsLimit = 9;

struct ChannelSettings {
    std::string name; // empty: "DATA n"
    std::string unit;
    std::optional<double> gain; // none: 1, and the channel has no engineering value of its own
    double offset = 0.0;
    std::optional<int> decimals; // none: as the gain needs (DefaultDecimals)
    std::optional<double> low;   // alarm below
    std::optional<double> high;  // alarm above
    double deadband = 0.0;       // how far inside a value must come back to clear

    // raw x Gain + Offset (Gain 1 where none is set).
    double engineering(std::int16_t raw) const
    {
        return static_cast<double>(raw) * gain.value_or(1.0) + offset;
    }
    bool hasLimits() const { return low.has_value() || high.has_value(); }
    // Something set at all (a channel left as it is has nothing to save).
    bool anything() const;
    // The decimals shown: as set, else as many as the gain has (0.01: 2).
    int shownDecimals() const;
    bool operator==(const ChannelSettings&) const = default;
};

struct SensorChannels {
    std::string sensor; // the sensor name, as the configuration names it
    std::array<ChannelSettings, kChannelCount> channels{};
    std::optional<double> staleAfter; // seconds; none: no stale alarm
    bool operator==(const SensorChannels&) const = default;
};

// A finite decimal number ("0.01", "-1.5e3", "+2"), blanks around allowed;
// false for anything else (also "nan", "inf", "1,5").
bool ParseChannelNumber(std::string_view text, double& value);
// The shortest text that reads back as the same number ("0.01", "9", "-1e-07").
std::string SettingNumberText(double value);

// "Pressure" or, without a name, "DATA 1".
std::string ChannelLabel(const ChannelSettings& channel, int number);
// The value with the channel's decimals and its unit: "9.52 bar".
std::string FormatEngineering(const ChannelSettings& channel, double value);
// The number alone with the given decimals.
std::string FormatNumber(double value, int decimals);

// The settings of every sensor that has any. Sensor names are matched as
// INI section names are: ignoring letter case and surrounding blanks.
class ChannelTable {
public:
    const SensorChannels* sensor(std::string_view name) const;
    // Channel 1 to 16 of the sensor; nullptr when the sensor has none.
    const ChannelSettings* channel(std::string_view sensor, int channel) const;
    // The engineering value of a raw value (the raw value itself where the
    // sensor or channel has no settings).
    double engineeringValue(std::string_view sensor, int channel, std::int16_t raw) const;

    // The sensor's settings, made when missing.
    SensorChannels& edit(std::string_view name);
    void remove(std::string_view name);
    const std::vector<SensorChannels>& sensors() const { return sensors_; }
    bool empty() const { return sensors_.empty(); }
    void clear() { sensors_.clear(); }
    bool operator==(const ChannelTable&) const = default;

private:
    std::vector<SensorChannels> sensors_;
};

// The first fault of a channel's settings, naming the field ("DATA1 Low: must
// be below High (9)"); empty when there is none.
std::string CheckChannel(const ChannelSettings& channel, int number);
// The same for the sensor's channels and StaleAfter.
std::string CheckSensorChannels(const SensorChannels& sensor);
