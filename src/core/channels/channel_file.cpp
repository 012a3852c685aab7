/*
 * Reads and writes the per-sensor channel settings file: an INI text with one section per sensor,
 * named by kChannelsSectionPrefix followed by the sensor name, holding keys such as "DATA3 Gain"
 * or "StaleAfter". ReadChannelFile loads the file into an IniStore, and ReadStore walks its
 * sections. For each section, ReadSensor walks the keys, using Reader to turn stored text into
 * strings or numbers and to phrase the first error with its section and key. Any error clears the
 * table and reports the file as Damaged, so a caller never receives part of a file.
 * WriteChannelFile goes the other way: it checks every sensor with SensorFault before writing only
 * the settings that are set.
 */
#include "core/channels/channel_file.h"

#include "core/channels/channel_text.h"
#include "core/ini/ini_escape.h"
#include "core/ini/ini_store.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Lets the unique_ptr hand the store back through Ini_Dispose on every return path of both the
// read and the write.
struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

// The keys a channel may carry; kKeys gives each its spelling in the file, which is matched
// without regard to case.
enum class Key { Name, Unit, Gain, Offset, Decimals, Low, High, Deadband };

struct KeyName {
    Key key;
    const char* text;
};
constexpr KeyName kKeys[] = {{Key::Name, "Name"},         {Key::Unit, "Unit"},
                             {Key::Gain, "Gain"},         {Key::Offset, "Offset"},
                             {Key::Decimals, "Decimals"}, {Key::Low, "Low"},
                             {Key::High, "High"},         {Key::Deadband, "Deadband"}};
// A per-sensor key rather than a per-channel one, so ReadSensor handles it before trying to split
// a channel tag.
constexpr const char* kStaleAfterKey = "StaleAfter";

using channel_text::SameNoCase;
using channel_text::StartsWithNoCase;
using channel_text::Trimmed;

// "DATA12 Gain" as channel 12 and its key; false for anything else.
bool SplitChannelTag(std::string_view tag, int& channel, Key& key)
{
    // Example: " data7  unit " trims to "data7  unit"; the digit 7 gives channel 7, a blank
    // follows as required, and the trimmed rest "unit" matches Key::Unit. At most three digits are
    // read, so "DATA0012 Gain" stops after "001" at the '2' and fails. "DATA7Unit" fails too,
    // because no blank follows the digits.
    tag = Trimmed(tag);
    if (!StartsWithNoCase(tag, "DATA"))
        return false;
    tag.remove_prefix(4);
    int number = 0;
    std::size_t digits = 0;
    while (digits < tag.size() && digits < 3 && tag[digits] >= '0' && tag[digits] <= '9')
        number = number * 10 + (tag[digits++] - '0');
    if (digits == 0 || number < 1 || number > kChannelCount || digits == tag.size() ||
        (tag[digits] != ' ' && tag[digits] != '\t'))
        return false;
    const std::string_view rest = Trimmed(tag.substr(digits));
    for (const KeyName& k : kKeys) {
        if (SameNoCase(rest, k.text)) {
            channel = number;
            key = k.key;
            return true;
        }
    }
    return false;
}

// The setting's text: a quoted value unescaped, a bare one up to a comment.
// A quoted value may be followed by a comment too ("Pressure" ; the pump's).
bool SettingText(const std::string& stored, bool quoted, std::string& text)
{
    if (quoted) {
        text = UnescapeIniString(stored);
        return true;
    }
    std::string_view value = Trimmed(stored);
    // A bare value may still begin with a quote. The scan looks for the closing quote and skips
    // each backslash together with the character after it, so an escaped quote inside the text
    // does not end it.
    if (!value.empty() && value.front() == '"') {
        std::size_t close = 1;
        while (close < value.size() && value[close] != '"')
            close += value[close] == '\\' ? std::size_t{2} : std::size_t{1};
        // A missing closing quote makes the text invalid; so does a final lone backslash, whose
        // two-step skip runs past the end.
        if (close >= value.size())
            return false;
        const std::string_view rest = Trimmed(value.substr(close + 1));
        // Only a comment may follow the closing quote, so "Pump" x is rejected.
        if (!rest.empty() && rest.front() != ';')
            return false;
        text = UnescapeIniString(value.substr(1, close - 1));
        return true;
    }
    // A bare value ends at its first ';', so it cannot contain one; with no ';' found, npos keeps
    // the whole value.
    const std::size_t comment = value.find(';');
    text = std::string(Trimmed(value.substr(0, comment)));
    return true;
}

// Reading context for one section at a time. ReadStore sets section before each ReadSensor call,
// and the first failing call leaves its message in error.
struct Reader {
    IniText store;
    std::string section;
    std::string error;

    bool fail(const std::string& field, const std::string& what)
    {
        error = "[" + section + "] " + field + ": " + what;
        return false;
    }

    bool text(const std::string& tag, std::string& out)
    {
        std::string stored;
        bool quoted = false;
        Ini_GetStoredValue(store, section, tag, stored, quoted);
        if (!SettingText(stored, quoted, out))
            return fail(std::string(Trimmed(tag)), "the text has no closing quote");
        return true;
    }

    // Numbers pass through the same text rules first, so "2.5 ; note" reaches ParseChannelNumber
    // as "2.5".
    bool number(const std::string& tag, double& out)
    {
        std::string value;
        if (!text(tag, value))
            return false;
        if (!ParseChannelNumber(value, out))
            return fail(std::string(Trimmed(tag)), "\"" + value + "\" is not a number");
        return true;
    }
};

bool ReadSensor(Reader& reader, SensorChannels& sensor)
{
    const std::vector<std::string> tags = Ini_ItemTags(reader.store, reader.section);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::string& tag = tags[i];
        // Keys are compared trimmed and without regard to case, so "DATA1 Gain" and "data1 gain"
        // in one section clash.
        for (std::size_t j = 0; j < i; ++j) {
            if (SameNoCase(Trimmed(tags[j]), Trimmed(tag)))
                return reader.fail(std::string(Trimmed(tag)), "given more than once");
        }
        if (SameNoCase(Trimmed(tag), kStaleAfterKey)) {
            double seconds = 0.0;
            if (!reader.number(tag, seconds))
                return false;
            sensor.staleAfter = seconds;
            continue;
        }
        int channel = 0;
        Key key = Key::Name;
        if (!SplitChannelTag(tag, channel, key))
            return reader.fail(std::string(Trimmed(tag)),
                               "unknown setting (DATA1 to DATA16 with Name, Unit, Gain, Offset, "
                               "Decimals, Low, High or Deadband; or StaleAfter)");
        // SplitChannelTag only accepts channels 1 to kChannelCount, so channel - 1 indexes the
        // channels array from 0.
        ChannelSettings& c = sensor.channels[static_cast<std::size_t>(channel - 1)];
        double value = 0.0;
        switch (key) {
        case Key::Name:
            if (!reader.text(tag, c.name))
                return false;
            break;
        case Key::Unit:
            if (!reader.text(tag, c.unit))
                return false;
            break;
        case Key::Decimals:
            if (!reader.number(tag, value))
                return false;
            // Decimals must be a whole number within range before the cast to int: 2 passes, while
            // 2.5 or -1 fail.
            if (value != std::floor(value) || value < 0 || value > kChannelDecimalsLimit)
                return reader.fail(std::string(Trimmed(tag)),
                                   "must be a whole number from 0 to " +
                                       std::to_string(kChannelDecimalsLimit));
            c.decimals = static_cast<int>(value);
            break;
        // Gain, Offset, Low, High and Deadband are all plain numbers; any key reaching this point
        // that is none of the first four is Deadband.
        default:
            if (!reader.number(tag, value))
                return false;
            if (key == Key::Gain)
                c.gain = value;
            else if (key == Key::Offset)
                c.offset = value;
            else if (key == Key::Low)
                c.low = value;
            else if (key == Key::High)
                c.high = value;
            else
                c.deadband = value;
        }
    }
    // Checks across channels run only once all keys are read; their fault text carries no section,
    // so the section is prefixed here.
    const std::string fault = CheckSensorChannels(sensor);
    if (!fault.empty()) {
        reader.error = "[" + reader.section + "] " + fault;
        return false;
    }
    return true;
}

bool ReadStore(IniText store, ChannelTable& table, std::string& error)
{
    Reader reader{store, {}, {}};
    for (const std::string& section : Ini_SectionNames(store)) {
        reader.section = section;
        // A section that does not start with the prefix, or has only blanks after it, gives an
        // empty name and fails the whole read.
        const std::string_view name = StartsWithNoCase(section, kChannelsSectionPrefix)
                                          ? Trimmed(std::string_view(section).substr(
                                                std::string_view(kChannelsSectionPrefix).size()))
                                          : std::string_view();
        if (name.empty()) {
            error = "[" + section + "]: not a channel section ([CHANNELS <sensor name>])";
            return false;
        }
        // A second section for the same sensor is an error rather than a merge.
        if (table.sensor(name) != nullptr) {
            error = "[" + section + "]: the sensor has a section already";
            return false;
        }
        SensorChannels& sensor = table.edit(name);
        if (!ReadSensor(reader, sensor)) {
            error = reader.error;
            return false;
        }
    }
    return true;
}

std::string Tag(int channel, const char* key)
{
    return "DATA" + std::to_string(channel) + " " + key;
}

std::string SectionOf(const SensorChannels& sensor)
{
    return std::string(kChannelsSectionPrefix).append(sensor.sensor);
}

// What keeps the sensor's settings from being written, with its section.
std::string SensorFault(const SensorChannels& sensor)
{
    // A name that is blank or holds a control character cannot head a section, so the channel
    // checks are skipped for it. Otherwise the same CheckSensorChannels that guards reading also
    // guards writing.
    const bool badName = Trimmed(sensor.sensor).empty() ||
                         std::any_of(sensor.sensor.begin(), sensor.sensor.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 32; });
    const std::string fault = badName ? std::string("the sensor name cannot head a section")
                                      : CheckSensorChannels(sensor);
    if (fault.empty())
        return fault;
    return std::string("[").append(SectionOf(sensor)).append("] ").append(fault);
}

} // namespace

ChannelFileStatus ReadChannelFile(const std::string& path, ChannelTable& table, std::string& error)
{
    // Both outputs are cleared first, so a missing file returns an empty table with no error text.
    table.clear();
    error.clear();
    const QString file = QString::fromStdString(path);
    if (path.empty() || !QFileInfo::exists(file))
        return ChannelFileStatus::Missing;
    const std::string name = QFileInfo(file).fileName().toStdString();
    Store store(Ini_New(0));
    // The read is capped at kChannelsFileLimit bytes; the message gives the limit in KiB, so 65536
    // would read as 64.
    const int status = Ini_ReadFromFile(store.get(), path, kChannelsFileLimit);
    if (status == kIniFileTooLarge) {
        error = name + ": larger than " + std::to_string(kChannelsFileLimit / 1024) + " KiB";
        return ChannelFileStatus::Damaged;
    }
    if (status != kIniOk) {
        error = name + ": cannot be read (error " + std::to_string(status) + ")";
        return ChannelFileStatus::Damaged;
    }
    std::string fault;
    // ReadStore may have filled some sensors before failing, so the table is cleared again.
    if (!ReadStore(store.get(), table, fault)) {
        table.clear();
        error = name + ": " + fault;
        return ChannelFileStatus::Damaged;
    }
    return ChannelFileStatus::Read;
}

// The whole file is built in memory first; a sensor fault returns before Ini_WriteToFile is
// reached, leaving the file on disk as it was.
bool WriteChannelFile(const std::string& path, const ChannelTable& table, std::string& error)
{
    Store store(Ini_New(0));
    for (const SensorChannels& sensor : table.sensors()) {
        const std::string section = SectionOf(sensor);
        const std::string fault = SensorFault(sensor);
        if (!fault.empty()) {
            error = fault;
            return false;
        }
        for (int n = 1; n <= kChannelCount; ++n) {
            const ChannelSettings& c = sensor.channels[static_cast<std::size_t>(n - 1)];
            // Channels with nothing set get no keys. Within a channel, empty texts, absent
            // optional values and a zero offset or deadband are left out.
            if (!c.anything())
                continue;
            if (!c.name.empty())
                Ini_PutString(store.get(), section, Tag(n, "Name"), c.name);
            if (!c.unit.empty())
                Ini_PutString(store.get(), section, Tag(n, "Unit"), c.unit);
            if (c.gain)
                Ini_PutBare(store.get(), section, Tag(n, "Gain"), SettingNumberText(*c.gain));
            if (c.offset != 0.0)
                Ini_PutBare(store.get(), section, Tag(n, "Offset"), SettingNumberText(c.offset));
            if (c.decimals)
                Ini_PutInt(store.get(), section, Tag(n, "Decimals"), *c.decimals);
            if (c.low)
                Ini_PutBare(store.get(), section, Tag(n, "Low"), SettingNumberText(*c.low));
            if (c.high)
                Ini_PutBare(store.get(), section, Tag(n, "High"), SettingNumberText(*c.high));
            if (c.deadband != 0.0)
                Ini_PutBare(store.get(), section, Tag(n, "Deadband"),
                            SettingNumberText(c.deadband));
        }
        // StaleAfter is written once per sensor, after its channel keys, and only when it is set.
        if (sensor.staleAfter)
            Ini_PutBare(store.get(), section, kStaleAfterKey,
                        SettingNumberText(*sensor.staleAfter));
    }
    // Only this call touches the file; its status code goes into the message.
    const int status = Ini_WriteToFile(store.get(), path);
    if (status == kIniOk)
        return true;
    error = "The channel settings could not be saved to " + path + " (error " +
            std::to_string(status) + ").";
    return false;
}
