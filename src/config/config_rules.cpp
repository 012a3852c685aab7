// Every configuration panel rule, once, in the order that settles a loaded
// configuration: the sensors, then the output file settings (the file-name
// mode pair after the save-data and product parameter rules), the record
// mode and the connection under test.
#include "config/config_panels.h"

#include "core/configuration/config_record.h"
#include "link/ports/com_port_paths.h"
#include "ui/panel_registry.h"
#include "ui/window_session.h"

void ApplyConfigurationRules()
{
    const ComPortTableUse comPorts(
        Links().serial.comPorts()); // ComPorts.cfg read once for all eight slots
    for (int slot = 1; slot <= kSensorSlots; ++slot)
        ApplySensorEnableRule(Panels().sensorSlot[static_cast<std::size_t>(slot)]);
    CopySensorNames();
    ApplySaveDataRule();
    ApplyProductParameterRule();
    ApplyAutomaticNameRule();
    ApplyManualNameRule();
    ApplyRecordModeRule();
    ApplyTestProtocolRule();
}
