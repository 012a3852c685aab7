/*
 * Tracks when each of the eight slots last gave a reading, and greys the values on its sensor
 * display panel once that reading is older than StaleAfterSeconds. StaleValues records only
 * reading times and not-yet-read marks. A 250 ms QTimer on the main panel calls refresh, which
 * greys or restores each slot. grey saves each value's colour and tool tip the first time and sets
 * panel, which marks the slot stale; restore puts them back and clears panel.
 */
#include "display/stale_values.h"

#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "display/slot_announcements.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSlots = 8;
constexpr int kStaleColour = 0x666666; // 5.7:1 on the displays' white
constexpr int kRefreshMillis = 250;

struct SlotAge {
    bool seen = false;
    bool notYetRead = false; // left out at the start, tried again: no reading yet
    std::chrono::system_clock::time_point time;
    int panel = 0; // the sensor display panel greyed, 0 while fresh
    // The text colour and tool tip each value had before greying, which restore puts back.
    std::array<int, kReadingValueCount> colour{};
    std::array<QString, kReadingValueCount> tip;
};

class StaleValues final : public ReadingSink {
public:
    void takeReading(const Reading& reading) override
    {
        if (reading.slot < 1 || reading.slot > kSlots)
            return;
        // Indexed by slot number; element 0 is not used.
        SlotAge& a = slot_[static_cast<std::size_t>(reading.slot)];
        a.seen = true;
        // A reading ends the not-yet-read state.
        a.notYetRead = false;
        a.time = reading.time;
    }

    void markNotYetRead(int slot)
    {
        if (slot >= 1 && slot <= kSlots)
            slot_[static_cast<std::size_t>(slot)].notYetRead = true;
    }

    void refresh()
    {
        const RunState& run = TheRunState();
        const double limit = StaleAfterSeconds(run.recordMode, run.recordInterval);
        const auto now = std::chrono::system_clock::now();
        for (int s = 1; s <= kSlots; ++s) {
            SlotAge& a = slot_[static_cast<std::size_t>(s)];
            const int panel = Panels().sensorDisplay[static_cast<std::size_t>(s)];
            // A changed panel id means the saved colours belong to old widgets, so they are
            // forgotten rather than restored onto the new panel.
            if (a.panel != 0 && a.panel != panel)
                a.panel = 0; // the panels were made anew: nothing of ours is on them
            // Not-yet-read comes before age: such a slot stays grey with its own tip.
            if (a.notYetRead) {
                grey(a, panel, QString::fromLatin1(kNotYetReadTip));
                continue;
            }
            // A slot never read keeps its values as the panel made them.
            if (!a.seen) {
                restore(a);
                continue;
            }
            const double age = std::chrono::duration<double>(now - a.time).count();
            // Announces only on the refresh where the slot turns stale (panel still 0), and only
            // while runFlag is 1. For example, an interval of 1 s outside a stream gives a 3 s
            // limit, so a reading 3.2 s old is announced once.
            if (age > limit && a.panel == 0 && run.runFlag == 1)
                AnnounceSlot(s, "values stale, no reading for " + StaleAgeText(age));
            if (age > limit)
                grey(a, panel, QString::fromStdString(StaleValueTip(age)));
            else
                restore(a);
        }
    }

    bool stale(int slot) const
    {
        return slot >= 1 && slot <= kSlots && slot_[static_cast<std::size_t>(slot)].panel != 0;
    }

private:
    static void grey(SlotAge& a, int panel, const QString& tip)
    {
        for (int n = 1; n <= kReadingValueCount; ++n) {
            const auto i = static_cast<std::size_t>(n - 1);
            QWidget* w = ControlWidget(panel, PAGEPC4_DATA(n));
            if (a.panel == 0) {
                GetCtrlAttribute(panel, PAGEPC4_DATA(n), ATTR_TEXT_COLOR, a.colour[i]);
                SetCtrlAttribute(panel, PAGEPC4_DATA(n), ATTR_TEXT_COLOR, kStaleColour);
                a.tip[i] = w != nullptr ? w->toolTip() : QString();
            }
            // The tip is updated on each refresh, so the age it shows keeps counting.
            if (w != nullptr && w->toolTip() != tip)
                w->setToolTip(tip);
        }
        // A nonzero panel marks the slot stale; stale() reads it.
        a.panel = panel;
    }

    static void restore(SlotAge& a)
    {
        if (a.panel == 0)
            return;
        for (int n = 1; n <= kReadingValueCount; ++n) {
            const auto i = static_cast<std::size_t>(n - 1);
            SetCtrlAttribute(a.panel, PAGEPC4_DATA(n), ATTR_TEXT_COLOR, a.colour[i]);
            if (QWidget* w = ControlWidget(a.panel, PAGEPC4_DATA(n)))
                w->setToolTip(a.tip[i]);
        }
        a.panel = 0;
    }

    std::array<SlotAge, kSlots + 1> slot_;
};

StaleValues& Ages()
{
    static StaleValues ages;
    return ages;
}

} // namespace

ReadingSink& StaleValueSink()
{
    return Ages();
}

double StaleAfterSeconds(std::uint16_t recordMode, std::uint16_t recordInterval)
{
    if (recordMode == kRecordModeStream)
        return 2.0;
    // An interval of 5 gives 15 s; an interval of 0 gives 2 s.
    return std::max(2.0, 3.0 * recordInterval);
}

std::string StaleAgeText(double ageSeconds)
{
    char text[48];
    if (ageSeconds < 60)
        std::snprintf(text, sizeof text, "%.0f s", ageSeconds);
    else
        std::snprintf(text, sizeof text, "%.0f min %.0f s", std::floor(ageSeconds / 60),
                      std::fmod(std::floor(ageSeconds), 60.0));
    return text;
}

std::string StaleValueTip(double ageSeconds)
{
    return "Stale: read " + StaleAgeText(ageSeconds) + " ago";
}

void RefreshStaleValues()
{
    Ages().refresh();
}

void MarkSlotNotYetRead(int slot)
{
    Ages().markNotYetRead(slot);
    // Refreshes at once so the greying does not wait for the next tick.
    Ages().refresh();
}

bool SlotValuesStale(int slot)
{
    return Ages().stale(slot);
}

void StartStaleValueTimer()
{
    QWidget* main = PanelWidget(Panels().mainPanel);
    // The timer is parented to the main panel and found by name, so a second call adds none, while
    // panels loaded anew get a fresh timer.
    if (main == nullptr || main->findChild<QTimer*>(QStringLiteral("STALE_VALUE_TIMER")))
        return;
    auto* timer = new QTimer(main);
    timer->setObjectName(QStringLiteral("STALE_VALUE_TIMER"));
    timer->setInterval(kRefreshMillis);
    // The timer is the context, so the connection ends with it.
    QObject::connect(timer, &QTimer::timeout, timer, RefreshStaleValues);
    timer->start();
}
