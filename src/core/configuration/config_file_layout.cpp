/*
 * Loads and saves a ConfigRecord through an INI store by means of one list of keys. Layout binds
 * each section and key name to a field of the record it is given. LoadKey pulls one key from the
 * store into its field, and the save walks the same list to write each field back. Key entries
 * hold pointers into the record passed to Layout, so a list is used only while that record lives.
 * Each entry point owns its store through a unique_ptr, which disposes of it on every return.
 */
#include "core/configuration/config_file_layout.h"

#include "core/configuration/config_field.h"
#include "core/ini/ini_store.h"
#include "core/text/program_info.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kGeneralSection = "GENERAL INFO";
const char* const kFileType = "Panel Configurations";

// How a value is stored and checked on load.
enum class Kind {
    Int,        // 32-bit value kept as read (flags)
    Modulo16,   // taken modulo 65536 (sensor settings)
    Unsigned16, // 0 to 65535, else the default (record mode settings)
    Text,       // cut to its read limit
};

// One file key, with its default and the record field it fills. defaultText and readLimit matter
// only for Kind::Text; defaultNumber matters only for the other kinds.
struct Key {
    std::string section;
    std::string key;
    Kind kind;
    int defaultNumber;
    std::string defaultText;
    std::size_t readLimit; // texts only
    ConfigField field;     // the field in the record the layout was made for
};

Key Number(std::string section, std::string key, Kind kind, int defaultNumber, ConfigField field)
{
    return Key{std::move(section), std::move(key), kind, defaultNumber, {}, 0, field};
}

Key Text(std::string section, std::string key, std::string defaultText, std::size_t limit,
         std::string* field)
{
    return Key{std::move(section),     std::move(key), Kind::Text, 0,
               std::move(defaultText), limit,          field};
}

// Every key of the file, in file order, bound to the fields of the record.
std::vector<Key> Layout(ConfigRecord& r)
{
    // Keys are listed in file order: the eight sensor sections, then the product parameters, the
    // output file settings and the record mode.
    std::vector<Key> keys;
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const std::string s = SlotCaption(slot);
        SensorSettings& sensor = r.sensors[static_cast<std::size_t>(slot - 1)];
        // A missing sensor name defaults to the slot caption, such as "Sensor 3" for slot 3, which
        // is also the section name.
        keys.push_back(Text(s, "Sensorname", s, capacity::kSensorName, &sensor.name));
        keys.push_back(Number(s, "Sensor Enable", Kind::Int, 0, &sensor.enable));
        keys.push_back(Number(s, "Communication Protocol", Kind::Modulo16, 0, &sensor.protocol));
        keys.push_back(Number(s, "Communication Port", Kind::Modulo16, 1, &sensor.comPort));
        keys.push_back(Number(s, "Baudrate", Kind::Modulo16, 1, &sensor.baudRateIndex));
        keys.push_back(Text(s, "IP Address", "", capacity::kIpAddress, &sensor.ipAddress));
        keys.push_back(Text(s, "Port Number", "10001", capacity::kPortNumber, &sensor.portNumber));
    }
    const std::string product = "Product Parameters";
    for (int n = 1; n <= kProductParameters; ++n) {
        ProductParameter& parameter = r.parameters[static_cast<std::size_t>(n - 1)];
        const std::string number = std::to_string(n);
        keys.push_back(
            Number(product, "Enable Parameter " + number, Kind::Int, 0, &parameter.enable));
        keys.push_back(
            Text(product, "Parameter " + number, "", capacity::kParameterText, &parameter.text));
    }
    const std::string output = "Output File Configuration";
    OutputFileSettings& o = r.output;
    keys.push_back(Number(output, "Save data to file", Kind::Int, 0, &o.saveData));
    keys.push_back(
        Text(output, "Output Directory", "D:", capacity::kOutputDirectory, &o.directory));
    keys.push_back(Text(output, "File Extension", "dat", capacity::kFileExtension, &o.extension));
    keys.push_back(Number(output, "Filename Manually", Kind::Int, 0, &o.manualName));
    keys.push_back(Number(output, "Filename Automatically", Kind::Int, 0, &o.automaticName));
    // Key numbers start at 1 while array indices start at 0, so "Save DATA1 to file" fills
    // dataSave[0].
    for (int n = 1; n <= kProductParameters; ++n) {
        keys.push_back(Number(output, "Enable Product Parameter " + std::to_string(n), Kind::Int, 0,
                              &o.parameterInFile[static_cast<std::size_t>(n - 1)]));
    }
    for (int n = 1; n <= kDataValues; ++n) {
        keys.push_back(Number(output, "Save DATA" + std::to_string(n) + " to file", Kind::Int, 0,
                              &o.dataSave[static_cast<std::size_t>(n - 1)]));
    }
    const std::string record = "Record Mode Configuration";
    RecordModeSettings& m = r.recordMode;
    // These three keys use Kind::Unsigned16, so an out-of-range value falls back to its default
    // instead of wrapping the way the sensor numbers do.
    keys.push_back(Number(record, "Select data recording mode", Kind::Unsigned16, 0, &m.mode));
    keys.push_back(Number(record, "Select record time interval", Kind::Unsigned16, 1, &m.interval));
    keys.push_back(
        Number(record, "Select values to be recorded", Kind::Unsigned16, 1000, &m.count));
    return keys;
}

void LoadKey(IniText store, const Key& key)
{
    if (key.kind == Kind::Text) {
        std::string text;
        // The buffer size passed is the read limit plus one: 4 for the three-byte file extension.
        const int bufferSize = static_cast<int>(key.readLimit) + 1;
        // Any result other than kIniFound gives the default text.
        if (Ini_GetStringIntoBuffer(store, key.section, key.key, text, bufferSize) != kIniFound)
            text = key.defaultText;
        *std::get<std::string*>(key.field) = std::move(text);
        return;
    }
    int value = 0;
    const bool present = Ini_GetInt(store, key.section, key.key, value) == kIniFound;
    // Only Unsigned16 values are range-checked. A record interval of 70000 falls back to 1, while
    // a COM port of 70000 is kept as 4464 by SetConfigNumber's 16-bit cut, and an Int flag keeps
    // any value.
    const bool fits = key.kind != Kind::Unsigned16 || (value >= 0 && value <= 0xFFFF);
    SetConfigNumber(key.field, present && fits ? value : key.defaultNumber);
}

// Lets unique_ptr call Ini_Dispose; unique_ptr does not call it for a null pointer.
struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};

} // namespace

ConfigRecord LoadConfigRecordFromFile(const std::string& path)
{
    ConfigRecord record;
    std::unique_ptr<IniStore, StoreDeleter> store(Ini_New(0));
    Ini_ReadFromFile(store.get(), path); // a missing or foreign file leaves it empty
    for (const Key& key : Layout(record))
        LoadKey(store.get(), key);
    return record;
}

ConfigRecord LoadConfigRecordFromProgramFile(const std::string& path, int& readStatus)
{
    ConfigRecord record;
    std::unique_ptr<IniStore, StoreDeleter> store(Ini_New(0));
    // readStatus is only reported; the keys are loaded the same way whether or not the read
    // succeeded.
    readStatus = Ini_ReadProgramFile(store.get(), path);
    for (const Key& key : Layout(record))
        LoadKey(store.get(), key);
    return record;
}

bool LoadConfigurationOnly(const std::string& path, ConfigRecord& record, std::string& reason)
{
    std::unique_ptr<IniStore, StoreDeleter> store(Ini_New(0));
    const int status = Ini_ReadFromFile(store.get(), path);
    if (status != kIniOk) {
        // IniReadProblem may give no text for a status; that case is reported as a missing file.
        reason = IniReadProblem(path, status);
        if (reason.empty())
            reason = path + " does not exist.";
        return false;
    }
    std::string fileType;
    // The file type must match kFileType exactly, letter case included.
    Ini_GetStringIntoBuffer(store.get(), kGeneralSection, "FILE TYPE:", fileType, 1024);
    if (fileType != kFileType) {
        reason = path + " is not a configuration file: its [" + std::string(kGeneralSection) +
                 "] does not say FILE TYPE: = \"" + kFileType + "\".";
        return false;
    }
    // The caller's record is replaced only after the file type check passes. From here on it holds
    // the loaded values, even when the no-sensor check below fails.
    record = ConfigRecord{};
    for (const Key& key : Layout(record))
        LoadKey(store.get(), key);
    // Only an enable of exactly 1 counts. Other nonzero flags, which are kept as read, do not
    // enable a sensor here.
    const bool anySensor = std::any_of(record.sensors.begin(), record.sensors.end(),
                                       [](const SensorSettings& s) { return s.enable == 1; });
    if (!anySensor) {
        reason = "The configuration " + path + " enables no sensor.";
        return false;
    }
    return true;
}

int SaveConfigRecordToFile(const ConfigRecord& record, const std::string& path)
{
    std::unique_ptr<IniStore, StoreDeleter> store(Ini_New(0));
    // Without a store, nothing is written and kIniOutOfMemory is returned.
    if (store == nullptr)
        return kIniOutOfMemory;
    // The GENERAL INFO keys are written before the layout's keys. Of the loaders, only
    // LoadConfigurationOnly reads them back.
    Ini_PutString(store.get(), kGeneralSection, "FILE TYPE:", kFileType);
    Ini_PutString(store.get(), kGeneralSection, "SCOPE VERSION:", program_info::kVersionText);
    ConfigRecord copy = record; // the layout binds to a modifiable record
    for (const Key& key : Layout(copy)) {
        // Every number kind is written as a plain int, so a 16-bit field writes a value from 0 to
        // 65535.
        if (key.kind == Kind::Text)
            Ini_PutString(store.get(), key.section, key.key, *std::get<std::string*>(key.field));
        else
            Ini_PutInt(store.get(), key.section, key.key, ConfigNumber(key.field));
    }
    return Ini_WriteToFile(store.get(), path);
}
