// The configuration file's conversions: arbitrary bytes as a port number text
// give the number a plain reading of its leading digits gives (saturated to 32
// bits); as a configuration file they load, save and load back to the same
// record, every 16-bit ring value taken modulo 65536 and every text within its
// read limit.
#include "core/configuration/config_field.h"
#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"

#include <QTemporaryDir>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string& ScratchDirectory()
{
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

// The port number as std::from_chars reads the digit run.
int ExpectedPortNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == i)
        return 0;
    long long value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + end, value);
    const bool huge = result.ec == std::errc::result_out_of_range;
    if (negative)
        return huge || value > 2147483648LL ? INT_MIN : static_cast<int>(-value);
    return huge || value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void CheckRingValues(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return;
    const int value = static_cast<int>(
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
    std::uint16_t ring = 0;
    SetConfigNumber(ConfigField(&ring), value);
    if (ConfigNumber(ConfigField(&ring)) != (static_cast<std::uint32_t>(value) & 0xFFFFu))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (PortNumberFromText(bytes) != ExpectedPortNumber(bytes))
        std::abort();
    CheckRingValues(data, size);

    const std::string path = ScratchDirectory() + "/config.cfg";
    WriteBytes(path, bytes);
    const ConfigRecord loaded = LoadConfigRecordFromFile(path);
    for (const SensorSettings& sensor : loaded.sensors) {
        if (sensor.name.size() > 99 || sensor.ipAddress.size() > 255 ||
            sensor.portNumber.size() > 31)
            std::abort();
        PortNumberFromText(sensor.portNumber);
    }
    const std::string saved = ScratchDirectory() + "/saved.cfg";
    if (SaveConfigRecordToFile(loaded, saved) != 0)
        std::abort();
    if (!(LoadConfigRecordFromFile(saved) == loaded))
        std::abort();
    return 0;
}
