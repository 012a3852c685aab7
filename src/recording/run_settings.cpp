// The run's copies of the record mode settings, the connection sets and the
// save flags, taken from the configuration the panels hold when a run starts
// (start/run_settings.h), and the sample counts shown as 0.
#include "start/run_settings.h"
#include "acquisition/run_state.h"
#include "config/config_access.h"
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

void TakeRunSettings()
{
    TakeRunSettingsFrom(WindowSession(), ReadConfigRecord());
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
}
