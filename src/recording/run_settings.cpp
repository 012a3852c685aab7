// The run's copies of the record mode settings, the connection sets and the
// save flags, taken from the configuration panels when a run starts.
#include "acquisition/run_state.h"
#include "core/configuration/config_record.h"
#include "core/output/run_record.h"
#include "core/text/texts.h"
#include "link/link_state.h"
#include "recording/run_control.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <cstdint>
#include <string>

namespace {

std::uint16_t Unsigned16(int panel, int control)
{
    int value = 0;
    GetCtrlVal(panel, control, value);
    return static_cast<std::uint16_t>(value);
}

int Flag(int panel, int control)
{
    int value = 0;
    GetCtrlVal(panel, control, value);
    return value;
}

std::string Text(int panel, int control, std::size_t capacity)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return CutToCapacity(text, capacity);
}

} // namespace

void TakeRunSettings()
{
    const PanelRegistry& panels = Panels();
    RunState& run = TheRunState();
    run.recordMode = Unsigned16(panels.recordMode, RECCONFP_MODE);
    run.recordInterval = Unsigned16(panels.recordMode, RECCONFP_INTERVAL);
    run.recordCount = Unsigned16(panels.recordMode, RECCONFP_COUNT);

    // A slot that the last run left out after a failed connection takes part
    // again when its sensor is enabled.
    for (int s = 1; s <= kSensorSlots; ++s) {
        const int panel = panels.sensorSlot[static_cast<std::size_t>(s)];
        SlotLink& link = SlotOf(s);
        link.active = Flag(panel, SLOTP_ENABLE);
        link.protocol = Unsigned16(panel, SLOTP_PROTOCOL);
        link.comPort = Unsigned16(panel, SLOTP_COMPORT);
        link.baudRateIndex = Unsigned16(panel, SLOTP_BAUDRATE);
        link.ipAddress = Text(panel, SLOTP_IPADDRESS, capacity::kIpAddress);
        link.portNumber = PortNumberFromText(Text(panel, SLOTP_PORTNUMBER, capacity::kPortNumber));
    }
}

void PrepareRunOutput()
{
    const PanelRegistry& panels = Panels();
    for (SlotLink& link : Links().slot)
        link.sampleCount = 0.0;
    for (int s = 1; s <= kSensorSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        SetCtrlVal(panels.sensorDisplay[i], PAGEPC4_SAMPLES, 0.0);
        SetCtrlVal(panels.sensorSummary[i], PAGEPC8_SAMPLES, 0.0);
    }

    RunRecord& record = TheRunRecord();
    record.saveData = Flag(panels.outputFile, OUTPUTP_SAVEDATA);
    for (int n = 1; n <= kDataValues; ++n)
        record.dataSave[static_cast<std::size_t>(n)] = Flag(panels.outputFile, OUTPUTP_DATASAVE(n));
}
