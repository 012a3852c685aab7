/*
 * Keeps each slot's latest reading in a function-static table and writes it to the slot's two
 * panels later. ShowValues counts the reply and marks the slot pending. ShowPendingValues writes
 * every pending slot from 1 up and throttles itself by the time of the last refresh that showed
 * something. ResetShownValues clears the whole table.
 */
#include "link/acquisition_display.h"
#include "link/acquisition.h"
#include "link/link_state.h"
#include "recording/run_state.h"
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/platform/ui_platform.h"

#include <limits>

namespace {

// A slot's latest reading, kept until the next refresh shows it.
struct SlotDisplay {
    // Set by ShowValues and cleared by Show; the refresh skips any slot that is not pending.
    bool pending = false;
    double sampleCount = 0.0;
    std::array<std::int16_t, kCurrentValueCount> values{};
};

struct ValueDisplays {
    std::array<SlotDisplay, kLinkSlots> slot;
    // Minus infinity, so the period never holds back the first refresh after a reset.
    double refreshedAt = -std::numeric_limits<double>::infinity();
};

ValueDisplays& Displays()
{
    static ValueDisplays displays;
    return displays;
}

// Any slot that IsLinkSlot refuses uses entry 0 of the panel and display arrays.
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

void Show(int slot, SlotDisplay& d)
{
    const PanelRegistry& panels = Panels();
    const int display = panels.sensorDisplay[PanelIndex(slot)];
    SetCtrlVal(display, PAGEPC4_SAMPLES, d.sampleCount);
    SetCtrlVal(panels.sensorSummary[PanelIndex(slot)], PAGEPC8_SAMPLES, d.sampleCount);
    for (int n = 1; n <= kCurrentValueCount; ++n)
        SetCtrlVal(display, PAGEPC4_DATA(n),
                   static_cast<int>(d.values[static_cast<std::size_t>(n - 1)]));
    d.pending = false;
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
    SlotDisplay& d = Displays().slot[PanelIndex(slot)];
    d.pending = true;
    d.sampleCount = link.sampleCount;
    d.values = CurrentValues();
}

void ShowPendingValues(bool all)
{
    ValueDisplays& displays = Displays();
    const double now = Timer();
    // Throttled unless all is true: with refreshedAt at 10.00, a call at 10.03 returns (0.03 <
    // 0.04) and a call at 10.05 shows.
    if (!all && now - displays.refreshedAt < kDisplayPeriod)
        return;
    bool shown = false;
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotDisplay& d = displays.slot[static_cast<std::size_t>(s)];
        if (d.pending) {
            Show(s, d);
            shown = true;
        }
    }
    // The time moves only when something was shown, so a call that finds nothing pending does not
    // delay the next refresh.
    if (shown)
        displays.refreshedAt = now;
}

void ResetShownValues()
{
    Displays() = {};
}
