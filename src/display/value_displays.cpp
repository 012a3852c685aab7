#include "display/value_displays.h"

#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

#include <array>
#include <limits>

namespace {

// A slot's latest reading, kept until the next refresh shows it.
struct SlotDisplay {
    bool pending = false;
    double sampleCount = 0.0;
    std::array<std::int16_t, kReadingValueCount> values{};
};

std::size_t PanelIndex(int slot)
{
    return static_cast<std::size_t>(IsLinkSlot(slot) ? slot : 0);
}

// Slots whose failure indicators are known to be hidden: a reading then need
// not hide them again (it comes many times a second). Forgotten when shown
// and when a cycle starts.
std::array<bool, kLinkSlots>& FailureKnownHidden()
{
    static std::array<bool, kLinkSlots> hidden{};
    return hidden;
}

void SetFailureVisible(int slot, int visible)
{
    FailureKnownHidden()[PanelIndex(slot)] = visible == 0;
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
    for (int n = 1; n <= kReadingValueCount; ++n)
        SetCtrlVal(display, PAGEPC4_DATA(n),
                   static_cast<int>(d.values[static_cast<std::size_t>(n - 1)]));
    d.pending = false;
}

class ValueDisplays final : public ReadingSink {
public:
    void takeReading(const Reading& reading) override
    {
        SlotDisplay& d = slot_[PanelIndex(reading.slot)];
        d.pending = true;
        d.sampleCount = static_cast<double>(reading.sequence);
        d.values = reading.values;
        HideSlotFailure(reading.slot);
    }

    void takeLinkEvent(const LinkEvent& event) override
    {
        switch (event.kind) {
        case LinkEventKind::ReplyMissed: ShowSlotFailure(event.slot); break;
        case LinkEventKind::Lost:
        case LinkEventKind::FileError:
        case LinkEventKind::FileResumed: ShowSlotStatus(event.slot, event.detail.c_str()); break;
        case LinkEventKind::StreamNotStarted:
            ShowSlotStatus(event.slot, event.detail.c_str());
            ShowSlotFailure(event.slot);
            break;
        default: break;
        }
    }

    void cycleStarts() override
    {
        FailureKnownHidden() = {};
        slot_ = {};
        refreshedAt_ = -std::numeric_limits<double>::infinity();
    }

    void catchUp(bool final) override
    {
        const double now = Timer();
        if (!final && now - refreshedAt_ < kDisplayPeriod)
            return;
        bool shown = false;
        for (int s = 1; s < kLinkSlots; ++s) {
            SlotDisplay& d = slot_[static_cast<std::size_t>(s)];
            if (d.pending) {
                Show(s, d);
                shown = true;
            }
        }
        if (shown)
            refreshedAt_ = now;
    }

private:
    std::array<SlotDisplay, kLinkSlots> slot_;
    double refreshedAt_ = -std::numeric_limits<double>::infinity();
};

} // namespace

ReadingSink& ValueDisplaySink()
{
    static ValueDisplays displays;
    return displays;
}

void ShowSlotFailure(int slot)
{
    SetFailureVisible(slot, 1);
}

void HideSlotFailure(int slot)
{
    if (FailureKnownHidden()[PanelIndex(slot)])
        return;
    SetFailureVisible(slot, 0);
}

void ShowSlotStatus(int slot, const char* text)
{
    const PanelRegistry& panels = Panels();
    SetCtrlVal(panels.sensorDisplay[PanelIndex(slot)], PAGEPC4_STATUS, text);
    SetCtrlVal(panels.sensorSummary[PanelIndex(slot)], PAGEPC8_STATUS, text);
}
