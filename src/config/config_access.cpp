// The configuration record and the controls of the configuration panels that
// hold it: one table of bindings serves reading and writing.
#include "config/config_access.h"

#include "core/configuration/config_field.h"
#include "core/text/texts.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

#include <QDir>

#include <vector>

namespace {

// Pairs one field of the record with the panel handle and control id that show it; capacity is the
// length texts are cut to, and it is 0 for numeric fields.
struct ControlBinding {
    int panel;
    int control;
    ConfigField field;
    std::size_t capacity; // texts only
};

// Every field of the record with the control that holds it.
std::vector<ControlBinding> Bindings(ConfigRecord& r)
{
    const PanelRegistry& p = Panels();
    // Each binding points into r, so the list is good only while r lives; reading and writing walk
    // the same list in the same order.
    std::vector<ControlBinding> b;
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        // Panel handles are indexed by slot 1..kSensorSlots, while the sensors array starts at 0,
        // hence slot - 1.
        const int panel = p.sensorSlot[static_cast<std::size_t>(slot)];
        SensorSettings& s = r.sensors[static_cast<std::size_t>(slot - 1)];
        b.push_back({panel, SLOTP_NAME, &s.name, capacity::kSensorName});
        b.push_back({panel, SLOTP_ENABLE, &s.enable, 0});
        b.push_back({panel, SLOTP_PROTOCOL, &s.protocol, 0});
        b.push_back({panel, SLOTP_COMPORT, &s.comPort, 0});
        b.push_back({panel, SLOTP_BAUDRATE, &s.baudRateIndex, 0});
        b.push_back({panel, SLOTP_IPADDRESS, &s.ipAddress, capacity::kIpAddress});
        b.push_back({panel, SLOTP_PORTNUMBER, &s.portNumber, capacity::kPortNumber});
    }
    for (int n = 1; n <= kProductParameters; ++n) {
        ProductParameter& parameter = r.parameters[static_cast<std::size_t>(n - 1)];
        // The control macros take the 1-based parameter number n, and the record's array is
        // indexed with n - 1.
        b.push_back({p.productParameter, PRODPARAP_ENABLE(n), &parameter.enable, 0});
        b.push_back(
            {p.productParameter, PRODPARAP_TEXT(n), &parameter.text, capacity::kParameterText});
    }
    OutputFileSettings& o = r.output;
    b.push_back({p.outputFile, OUTPUTP_SAVEDATA, &o.saveData, 0});
    b.push_back({p.outputFile, OUTPUTP_DIRECTORY, &o.directory, capacity::kOutputDirectory});
    b.push_back({p.outputFile, OUTPUTP_EXTENSION, &o.extension, capacity::kFileExtension});
    b.push_back({p.outputFile, OUTPUTP_MANUAL, &o.manualName, 0});
    b.push_back({p.outputFile, OUTPUTP_AUTOMATIC, &o.automaticName, 0});
    for (int n = 1; n <= kProductParameters; ++n) {
        b.push_back({p.outputFile, OUTPUTP_PARAMINFILE(n),
                     &o.parameterInFile[static_cast<std::size_t>(n - 1)], 0});
    }
    for (int n = 1; n <= kDataValues; ++n) {
        b.push_back(
            {p.outputFile, OUTPUTP_DATASAVE(n), &o.dataSave[static_cast<std::size_t>(n - 1)], 0});
    }
    RecordModeSettings& m = r.recordMode;
    b.push_back({p.recordMode, RECCONFP_MODE, &m.mode, 0});
    b.push_back({p.recordMode, RECCONFP_INTERVAL, &m.interval, 0});
    b.push_back({p.recordMode, RECCONFP_COUNT, &m.count, 0});
    return b;
}

} // namespace

ConfigRecord ReadConfigRecord()
{
    // Starting from the defaults means a control whose GetCtrlVal returns a negative status leaves
    // that field at its default.
    ConfigRecord record = DefaultConfigRecord();
    for (const ControlBinding& b : Bindings(record)) {
        if (IsConfigText(b.field)) {
            std::string text;
            if (GetCtrlVal(b.panel, b.control, text) >= 0)
                *std::get<std::string*>(b.field) = CutToCapacity(text, b.capacity);
        } else {
            // The number is preloaded with the field's current value, which here is the default.
            int value = ConfigNumber(b.field);
            if (GetCtrlVal(b.panel, b.control, value) >= 0)
                SetConfigNumber(b.field, value);
        }
    }
    return record;
}

void WriteConfigRecord(const ConfigRecord& record)
{
    ConfigRecord copy = record; // the bindings refer to a modifiable record
    for (const ControlBinding& b : Bindings(copy)) {
        // Texts are cut to their capacity before they reach the control, as when reading, so a
        // write followed by a read gives back the same text.
        if (IsConfigText(b.field))
            SetCtrlVal(b.panel, b.control,
                       CutToCapacity(*std::get<std::string*>(b.field), b.capacity));
        else
            SetCtrlVal(b.panel, b.control, ConfigNumber(b.field));
    }
}

void SetInitialConfigRecord()
{
    ConfigRecord record = DefaultConfigRecord();
    // The home path is given native separators and cut to the output directory's capacity; the
    // other fields keep their defaults.
    record.output.directory = CutToCapacity(
        QDir::toNativeSeparators(QDir::homePath()).toStdString(), capacity::kOutputDirectory);
    WriteConfigRecord(record);
}
