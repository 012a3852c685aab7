// The configuration record: every value the operator configures and a
// configuration file holds, in its four groups. The program keeps the record
// in the controls of the configuration panels; this plain form is what the
// configuration file reads and writes and what the panels are filled from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kSensorSlots = 8;
inline constexpr int kProductParameters = 10;
inline constexpr int kDataValues = 16;

// Capacities in bytes; longer texts are cut (CutToCapacity).
namespace capacity {
inline constexpr std::size_t kSensorName = 99;
inline constexpr std::size_t kIpAddress = 255;
inline constexpr std::size_t kPortNumber = 31;
inline constexpr std::size_t kParameterText = 99;
inline constexpr std::size_t kOutputDirectory = 255;
inline constexpr std::size_t kFileExtension = 3;
inline constexpr std::size_t kPath = 259; // configuration path, output file paths
} // namespace capacity

struct SensorSettings {
    std::string name; // "Sensor N" by default
    int enable = 0;
    std::uint16_t protocol = 0; // 0 RS-232, 1 TCP
    std::uint16_t comPort = 1;
    std::uint16_t baudRateIndex = 1; // 0..4 = 9600..115200
    std::string ipAddress;
    std::string portNumber = "10001";
    bool operator==(const SensorSettings&) const = default;
};

struct ProductParameter {
    int enable = 0;
    std::string text;
    bool operator==(const ProductParameter&) const = default;
};

struct OutputFileSettings {
    int saveData = 0;
    std::string directory = "D:";
    std::string extension = "dat";
    int manualName = 0;
    int automaticName = 0;
    std::array<int, kProductParameters> parameterInFile{}; // [0] = parameter 1
    std::array<int, kDataValues> dataSave{};               // [0] = DATA1
    bool operator==(const OutputFileSettings&) const = default;
};

struct RecordModeSettings {
    std::uint16_t mode = 0;     // 0 count of passes, 1 until stopped, 2 stream
    std::uint16_t interval = 1; // seconds
    std::uint16_t count = 1000;
    bool operator==(const RecordModeSettings&) const = default;
};

struct ConfigRecord {
    std::array<SensorSettings, kSensorSlots> sensors; // [0] = slot 1
    std::array<ProductParameter, kProductParameters> parameters;
    OutputFileSettings output;
    RecordModeSettings recordMode;
    bool operator==(const ConfigRecord&) const = default;
};

// The defaults a configuration load gives to missing keys.
ConfigRecord DefaultConfigRecord();

// "Sensor 1" .. "Sensor 8": the fixed slot captions and default sensor names.
std::string SlotCaption(int slot);

// A port number text as a number: leading white space, an optional sign and
// the leading decimal digits count; anything after them is ignored; a text
// without leading digits gives 0. Values beyond 32 bits saturate.
int PortNumberFromText(std::string_view text);
