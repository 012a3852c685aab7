/*
 * Holds one shared state for the whole program, reached through State(): the channel table in
 * force, the reason the file was not used, the alarm list and two outside callbacks. A status-line
 * label for the alarm count is kept next to it. Loading or applying settings hands the table to
 * the window's alarm sink, refreshes the notes of slots 1 to 8 and then calls the changed
 * callback. After InstallWindowChannels, each alarm event goes to TakeAlarm, which logs it,
 * announces raises, stores it in the list, refreshes that slot's notes and the count, and only
 * then tells the listener. The count stays hidden until InstallWindowChannels has created its
 * label.
 */
#include "channels/window_channels.h"

#include "acquisition/events/event_log.h"
#include "core/channels/channel_file.h"
#include "core/runtime/program_layout.h"
#include "display/value_displays.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/announcements.h"
#include "ui/platform/ui_platform.h"
#include "ui/status_line.h"
#include "ui/window_session.h"

#include <QLabel>
#include <QPointer>

namespace {

// fault holds the reason text that ReadChannelFile fills in; ApplyWindowChannels and
// ResetWindowChannels empty it.
struct WindowChannelState {
    ChannelTable table;
    std::string fault;
    std::function<void()> changed;
    std::function<void(const AlarmEvent&)> listener;
    AlarmList list;
};

// As a function-local static, the state is built on first use, so it does not depend on the
// start-up order of other files' statics.
WindowChannelState& State()
{
    static WindowChannelState state;
    return state;
}

QPointer<QLabel>& CountSection()
{
    // A QPointer turns null once its label is destroyed, so a deleted label counts as absent both
    // here and in InstallWindowChannels.
    static QPointer<QLabel> section;
    return section;
}

void RefreshCount()
{
    QLabel* section = CountSection();
    if (section == nullptr)
        return;
    const AlarmList& list = State().list;
    // For example, 2 active and 1 unacknowledged give "Alarms: 2 active, 1 to acknowledge"; 0 and
    // 0 give empty text.
    const std::string text = AlarmCountText(list.activeCount(), list.unacknowledgedCount());
    const QString shown = QString::fromStdString(text);
    // When the text has not changed, this returns early, so the description and style sheet are
    // not set again on every refresh.
    if (section->text() == shown)
        return;
    section->setText(shown);
    section->setAccessibleDescription(shown);
    // Dark red on the status line's own background (about 8:1 on its grey);
    // the words say it too.
    section->setStyleSheet(list.activeCount() > 0 ? QStringLiteral("color: #9c0000;") : QString());
}

void TakeAlarm(const AlarmEvent& event)
{
    LogAlarmEvent(WindowEventLog(), event);
    // A raise is said at once to a screen reader; a clear shows in the list.
    if (event.raised)
        Announce(QString::fromStdString("Sensor " + std::to_string(event.slot) + " (" +
                                        event.sensor + ") alarm: " + AlarmEventDetail(event)));
    // The list takes the event before the notes and the count are refreshed, so both read the
    // updated counts.
    State().list.take(event);
    RefreshChannelNotes(event.slot);
    RefreshCount();
    if (State().listener)
        State().listener(event);
}

void PutInForce()
{
    // The sink gets a pointer to the table held in the shared state, so later changes to that
    // table reach it without another call.
    WindowAlarms().setChannels(&State().table);
    for (int s = 1; s <= 8; ++s)
        RefreshChannelNotes(s);
    if (State().changed)
        State().changed();
}

} // namespace

const ChannelTable& WindowChannels()
{
    return State().table;
}

const std::string& WindowChannelsFault()
{
    return State().fault;
}

AlarmSink& WindowAlarms()
{
    static AlarmSink alarms(WindowSession());
    return alarms;
}

AlarmList& WindowAlarmList()
{
    return State().list;
}

void LoadWindowChannels()
{
    WindowChannelState& s = State();
    const std::string path = ProgramFileReadPath(kChannelsFile);
    // Only a Damaged status is logged, and other outcomes pass silently; either way, whatever
    // ReadChannelFile left in the table is put in force.
    if (ReadChannelFile(path, s.table, s.fault) == ChannelFileStatus::Damaged)
        AddEvent("channel settings not used", 0, s.fault + " (" + path + ")");
    PutInForce();
}

bool ApplyWindowChannels(const ChannelTable& table, std::string& error)
{
    // The table is put in force before the write is tried, so when the write fails the result is
    // false but the new settings still apply.
    State().table = table;
    State().fault.clear();
    PutInForce();
    return WriteChannelFile(ProgramFilePath(kChannelsFile), table, error);
}

void SetWindowChannelsChanged(std::function<void()> changed)
{
    State().changed = std::move(changed);
}

void SetWindowAlarmListener(std::function<void(const AlarmEvent&)> listener)
{
    State().listener = std::move(listener);
}

std::string WindowSensorName(int slot)
{
    // The run record's names are indexed by the slot number itself, with no minus one.
    const std::string& run = TheRunRecord().sensorName[static_cast<std::size_t>(slot)];
    if (!run.empty())
        return run;
    std::string name;
    GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_NAME, name);
    return name;
}

std::string ChannelStateWord(const AlarmSink& alarms, int slot, int channel)
{
    switch (alarms.channelAlarm(slot, channel)) {
    case ChannelAlarm::High: return "HIGH";
    case ChannelAlarm::Low: return "LOW";
    case ChannelAlarm::None: break;
    }
    // An active High or Low alarm outranks staleness, and "ok" is shown only when there is
    // neither.
    return alarms.stale(slot) ? "STALE" : "ok";
}

bool ChannelNoteText(const ChannelTable& table, const AlarmSink& alarms, const std::string& sensor,
                     int slot, int channel, std::int16_t raw, std::string& text, bool& alarm)
{
    const ChannelSettings* c = table.channel(sensor, channel);
    // On false, text and alarm are left as the caller passed them.
    if (c == nullptr || !c->anything())
        return false;
    text = ChannelLabel(*c, channel) + ": " + FormatEngineering(*c, c->engineering(raw)) +
           " (raw " + std::to_string(raw) + ")";
    const ChannelAlarm state = alarms.channelAlarm(slot, channel);
    alarm = state != ChannelAlarm::None;
    if (state == ChannelAlarm::High)
        text += "; HIGH alarm: above High " + FormatEngineering(*c, c->high.value_or(0.0));
    else if (state == ChannelAlarm::Low)
        text += "; LOW alarm: below Low " + FormatEngineering(*c, c->low.value_or(0.0));
    else if (c->hasLimits())
        text += "; within limits";
    return true;
}

std::string AlarmCountText(std::size_t active, std::size_t unacknowledged)
{
    if (active == 0 && unacknowledged == 0)
        return {};
    std::string text = "Alarms: " + std::to_string(active) + " active";
    if (unacknowledged > 0)
        text += ", " + std::to_string(unacknowledged) + " to acknowledge";
    return text;
}

void InstallWindowChannels()
{
    // The flag adds TakeAlarm to the sink only once over repeated installs; attaching the sink and
    // setting the notes are done again on each call.
    static bool listening = false;
    if (!listening) {
        WindowAlarms().addListener(TakeAlarm);
        listening = true;
    }
    WindowSession().sinks().attach(WindowAlarms());
    SetChannelNotes([](int slot, int channel, std::int16_t raw, ChannelNote& note) {
        return ChannelNoteText(State().table, WindowAlarms(), WindowSensorName(slot), slot, channel,
                               raw, note.text, note.alarm);
    });
    // No label is made when the status line cannot be installed, or when a label from an earlier
    // call still exists.
    if (InstallStatusLine(Panels().mainPanel) == nullptr || !CountSection().isNull())
        return;
    auto* section = new QLabel;
    section->setObjectName(QStringLiteral("ALARM_COUNT"));
    section->setAccessibleName(QStringLiteral("alarms"));
    section->setTextFormat(Qt::PlainText);
    AddStatusLineSection(section);
    CountSection() = section;
    RefreshCount();
}

void RemoveWindowChannels()
{
    // Leaves the TakeAlarm listener and the count label in place, so a later InstallWindowChannels
    // reuses both.
    WindowSession().sinks().detach(WindowAlarms());
    SetChannelNotes({});
}

void ResetWindowChannels()
{
    WindowChannelState& s = State();
    s.table.clear();
    s.fault.clear();
    s.list.clear();
    // Points the sink at the emptied table again; unlike PutInForce, this neither refreshes the
    // notes nor calls the changed callback.
    WindowAlarms().setChannels(&s.table);
    RefreshCount();
}

void RefreshWindowAlarmCount()
{
    RefreshCount();
}
