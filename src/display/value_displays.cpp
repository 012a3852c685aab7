#include "display/value_displays.h"

#include "core/runtime/runtime.h"
#include "display/slot_announcements.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include "display/stale_values.h"

#include <QVariant>
#include <QWidget>

#include <array>
#include <limits>

namespace {

// A slot's latest reading, kept until the next refresh shows it on the
// slot's sensor display panel and on its sensor summary panel, and the values
// its displays show (as set here in this cycle).
struct SlotDisplay {
    bool pending = false;        // the sensor display panel
    bool summaryPending = false; // the sensor summary panel
    double sampleCount = 0.0;
    std::array<std::int16_t, kReadingValueCount> values{};
    bool shownKnown = false;
    std::array<std::int16_t, kReadingValueCount> shown{};
};

ChannelNotes& Notes()
{
    static ChannelNotes notes;
    return notes;
}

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

// Whether the panel is on the screen now: on a page that is not shown, a
// panel's displays are refreshed less often.
bool OnScreen(int panel)
{
    const QWidget* widget = PanelWidget(panel);
    return widget != nullptr && widget->isVisible();
}

// The display's tool tip and accessible description with the channel's note,
// and its background in an alarm; the panel's tool tip and background are
// kept on the widget and put back when there is no note.
void ApplyNote(int slot, int channel, std::int16_t raw)
{
    const int panel = Panels().sensorDisplay[PanelIndex(slot)];
    QWidget* w = ControlWidget(panel, PAGEPC4_DATA(channel));
    if (w == nullptr)
        return;
    ChannelNote note;
    const bool noted = Notes() && Notes()(slot, channel, raw, note);
    const char* const kBaseTip = "quarvelPanelToolTip";
    const char* const kBaseBackground = "quarvelPanelBackground";
    if (!w->property(kBaseTip).isValid()) {
        if (!noted)
            return; // never noted: as the panel made it
        int background = 0xFFFFFF;
        GetCtrlAttribute(panel, PAGEPC4_DATA(channel), ATTR_TEXT_BGCOLOR, background);
        w->setProperty(kBaseTip, w->toolTip());
        w->setProperty(kBaseBackground, background);
    }
    const QString text = noted ? QString::fromStdString(note.text) : QString();
    if (w->accessibleDescription() != text)
        w->setAccessibleDescription(text);
    // A stale sensor's values tell their age instead, until the next reading.
    if (!SlotValuesStale(slot)) {
        const QString base = w->property(kBaseTip).toString();
        const QString tip = text.isEmpty() ? base : base + QLatin1Char('\n') + text;
        if (w->toolTip() != tip)
            w->setToolTip(tip);
    }
    const int background =
        noted && note.alarm ? kAlarmBackground : w->property(kBaseBackground).toInt();
    int current = 0;
    GetCtrlAttribute(panel, PAGEPC4_DATA(channel), ATTR_TEXT_BGCOLOR, current);
    if (current != background)
        SetCtrlAttribute(panel, PAGEPC4_DATA(channel), ATTR_TEXT_BGCOLOR, background);
}

void ShowSummary(int slot, SlotDisplay& d)
{
    SetCtrlVal(Panels().sensorSummary[PanelIndex(slot)], PAGEPC8_SAMPLES, d.sampleCount);
    d.summaryPending = false;
}

void Show(int slot, SlotDisplay& d)
{
    const PanelRegistry& panels = Panels();
    const int display = panels.sensorDisplay[PanelIndex(slot)];
    SetCtrlVal(display, PAGEPC4_SAMPLES, d.sampleCount);
    // Only the values that changed: a sensor's unused or steady channels cost
    // nothing at every refresh.
    std::array<int, kReadingValueCount> controls{};
    std::array<int, kReadingValueCount> values{};
    int count = 0;
    for (std::size_t i = 0; i < d.values.size(); ++i) {
        if (d.shownKnown && d.shown[i] == d.values[i])
            continue;
        controls[static_cast<std::size_t>(count)] = PAGEPC4_DATA(static_cast<int>(i) + 1);
        values[static_cast<std::size_t>(count)] = d.values[i];
        ++count;
    }
    SetCtrlVals(display, controls.data(), values.data(), count);
    if (Notes()) {
        for (int k = 0; k < count; ++k)
            ApplyNote(slot, controls[static_cast<std::size_t>(k)] - PAGEPC4_DATA(1) + 1,
                      static_cast<std::int16_t>(values[static_cast<std::size_t>(k)]));
    }
    d.shown = d.values;
    d.shownKnown = true;
    d.pending = false;
}

class ValueDisplays final : public ReadingSink {
public:
    void takeReading(const Reading& reading) override
    {
        SlotDisplay& d = slot_[PanelIndex(reading.slot)];
        d.pending = true;
        d.summaryPending = true;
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
        offScreenRefreshedAt_ = -std::numeric_limits<double>::infinity();
    }

    // The panels on the screen are refreshed every kDisplayPeriod; those on a
    // page not shown every kOffScreenDisplayPeriod (a panel image of a report
    // is then at most that old), and all at the end of the cycle. A page that
    // is shown has its values at the next refresh.
    void catchUp(bool final) override
    {
        const double now = (clock_ != nullptr ? *clock_ : WindowSession().clock()).seconds();
        if (!final && now - refreshedAt_ < kDisplayPeriod)
            return;
        const bool offScreenDue = final || now - offScreenRefreshedAt_ >= kOffScreenDisplayPeriod;
        const PanelRegistry& panels = Panels();
        bool shown = false;
        bool offScreenShown = false;
        for (int s = 1; s < kLinkSlots; ++s) {
            SlotDisplay& d = slot_[static_cast<std::size_t>(s)];
            if (d.pending) {
                const bool onScreen = OnScreen(panels.sensorDisplay[PanelIndex(s)]);
                if (onScreen || offScreenDue) {
                    Show(s, d);
                    shown = true;
                    offScreenShown = offScreenShown || !onScreen;
                }
            }
            if (d.summaryPending) {
                const bool onScreen = OnScreen(panels.sensorSummary[PanelIndex(s)]);
                if (onScreen || offScreenDue) {
                    ShowSummary(s, d);
                    shown = true;
                    offScreenShown = offScreenShown || !onScreen;
                }
            }
        }
        if (shown)
            refreshedAt_ = now;
        if (offScreenShown)
            offScreenRefreshedAt_ = now;
    }

private:
    std::array<SlotDisplay, kLinkSlots> slot_;
    double refreshedAt_ = -std::numeric_limits<double>::infinity();
    double offScreenRefreshedAt_ = -std::numeric_limits<double>::infinity();

public:
    const Clock* clock_ = nullptr;
};

ValueDisplays& Displays()
{
    static ValueDisplays displays;
    return displays;
}

} // namespace

ReadingSink& ValueDisplaySink()
{
    return Displays();
}

void SetValueDisplayClock(const Clock* clock)
{
    Displays().clock_ = clock;
}

void ShowSlotFailure(int slot)
{
    int shown = 0;
    GetCtrlAttribute(Panels().sensorDisplay[PanelIndex(slot)], PAGEPC4_FAILURE, ATTR_VISIBLE,
                     shown);
    SetFailureVisible(slot, 1);
    if (shown == 0)
        AnnounceSlot(slot, "FAILURE"); // said as the indicator comes on, not at every miss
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

void SetChannelNotes(ChannelNotes notes)
{
    Notes() = std::move(notes);
}

void RefreshChannelNotes(int slot)
{
    if (!IsLinkSlot(slot) || slot == 0)
        return;
    const int panel = Panels().sensorDisplay[PanelIndex(slot)];
    for (int n = 1; n <= kReadingValueCount; ++n) {
        int shown = 0;
        GetCtrlVal(panel, PAGEPC4_DATA(n), shown);
        ApplyNote(slot, n, static_cast<std::int16_t>(shown));
    }
}
