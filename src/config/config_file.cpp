// Loading and saving the configuration file from and into the configuration
// panels, with the copies that the link state and the run record keep.
#include "config/config_file.h"
#include "core/runtime/program_layout.h"

#include "config/config_access.h"
#include "core/configuration/config_file_layout.h"
#include "core/ini/ini_store.h"
#include "core/output/run_record.h"
#include "core/platform/settings_files.h"
#include "link/link_state.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/settings_file_problems.h"
#include "ui/window_session.h"

namespace {

const char* const kStartupFileName = "StartupFile.cfg";

// The per-slot copies in the link state and the run record follow the record
// just loaded or saved. The port number text is converted only when used.
void CopyIntoLinkStateAndRunRecord(const ConfigRecord& record)
{
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        const SensorSettings& sensor = record.sensors[index - 1];
        SlotLink& link = Links().slot[index];
        link.active = sensor.enable;
        link.protocol = sensor.protocol;
        link.comPort = sensor.comPort;
        link.baudRateIndex = sensor.baudRateIndex;
        link.ipAddress = sensor.ipAddress;
        TheRunRecord().sensorName[index] = sensor.name;
    }
}

} // namespace

std::string& ConfigurationPath()
{
    static std::string path;
    return path;
}

namespace {
void ApplyLoadedRecord(const ConfigRecord& record)
{
    WriteConfigRecord(record);
    CopyIntoLinkStateAndRunRecord(record);
}

void LoadConfigurationFrom(const std::string& path)
{
    ApplyLoadedRecord(LoadConfigRecordFromFile(path));
}
} // namespace

void LoadConfigurationFile()
{
    LoadConfigurationFrom(ConfigurationPath());
}

int SaveConfigurationFile()
{
    const ConfigRecord record = ReadConfigRecord();
    const int status = SaveConfigRecordToFile(record, ConfigurationPath());
    CopyIntoLinkStateAndRunRecord(record);
    if (status < 0) {
        std::string text = "The configuration could not be saved to\n" + ConfigurationPath() +
                           "\nThe file was left as it was.";
        if (status == kIniAccessDenied && !IsReplaceableByASave(ConfigurationPath()))
            text += "\nIt is not a regular file (a FIFO, a device or a folder, or a link to one).";
        if (status == kIniTempNamesTaken)
            text += "\nIts folder holds the temporary files ini$$0.CVI to ini$$999.CVI, which "
                    "are in use or not this program's: remove those that no save is using.";
        MessagePopup("ATTENTION!", text);
        return 0;
    }
    return 1;
}

void LoadStartupConfiguration()
{
    // Saved to the program directory; read from the administrator's defaults
    // while the program directory has none.
    ConfigurationPath() = ProgramFilePath(kStartupFileName);
    const std::string source = ProgramFileReadPath(kStartupFileName);
    int status = kIniOk;
    const ConfigRecord record = LoadConfigRecordFromProgramFile(source, status);
    long long size = 0;
    if (GetFileInfo(source, size) == 1)
        ApplyLoadedRecord(record); // one that cannot be read gives every field its default
    // No message box at start; the operator finds the reason in the event log.
    if (const std::string problem = IniReadProblem(source, status); !problem.empty())
        ReportSettingsFileProblem(problem + " The start-up configuration is not loaded from it.");
}
