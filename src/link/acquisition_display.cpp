#include "link/acquisition_display.h"
#include "link/acquisition.h"
#include "link/link_state.h"
#include "recording/run_state.h"
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/platform/ui_platform.h"

namespace {

std::size_t PanelIndex(int slot)
{
    return static_cast<std::size_t>(IsLinkSlot(slot) ? slot : 0);
}

void SetFailureVisible(int slot, int visible)
{
    const PanelRegistry& panels = Panels();
    SetCtrlAttribute(panels.sensorDisplay[PanelIndex(slot)], PAGEPC4_FAILURE, ATTR_VISIBLE,
                     visible);
    SetCtrlAttribute(panels.sensorSummary[PanelIndex(slot)], PAGEPC8_FAILURE, ATTR_VISIBLE,
                     visible);
}

} // namespace

void ShowSlotFailure(int slot)
{
    SetFailureVisible(slot, 1);
}

void HideSlotFailure(int slot)
{
    SetFailureVisible(slot, 0);
}

void ShowSlotStatus(int slot, const char* text)
{
    const PanelRegistry& panels = Panels();
    SetCtrlVal(panels.sensorDisplay[PanelIndex(slot)], PAGEPC4_STATUS, text);
    SetCtrlVal(panels.sensorSummary[PanelIndex(slot)], PAGEPC8_STATUS, text);
}

void ShowValues(int slot)
{
    SlotLink& link = SlotOf(slot);
    link.sampleCount += 1.0;
    const PanelRegistry& panels = Panels();
    const int display = panels.sensorDisplay[PanelIndex(slot)];
    SetCtrlVal(display, PAGEPC4_SAMPLES, link.sampleCount);
    SetCtrlVal(panels.sensorSummary[PanelIndex(slot)], PAGEPC8_SAMPLES, link.sampleCount);
    const auto& values = CurrentValues();
    for (int n = 1; n <= kCurrentValueCount; ++n)
        SetCtrlVal(display, PAGEPC4_DATA(n),
                   static_cast<int>(values[static_cast<std::size_t>(n - 1)]));
}
