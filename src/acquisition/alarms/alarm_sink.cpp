/*
 * Turns readings and link events into alarm events. plan copies each slot's limits from the
 * channel table into fixed arrays, so evaluating a reading only converts raw values and compares
 * them. change and staleChange update a channel's or slot's state and the active count, then build
 * the event that tell hands to each listener. cycleStarts resets the timing for a run; stale
 * alarms are raised only by catchUp(false), and catchUp(true) clears whatever is still active.
 */
#include "acquisition/alarms/alarm_sink.h"

#include "acquisition/events/event_log.h"
#include "acquisition/session.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

std::string WithUnit(const ChannelSettings& settings, double value)
{
    return FormatEngineering(settings, value);
}

std::string Seconds(double seconds)
{
    // One decimal place: 5.23 seconds becomes "5.2 s".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", seconds);
    return buffer;
}

} // namespace

std::string AlarmEventKind(const AlarmEvent& event)
{
    return event.raised ? "alarm" : "alarm cleared";
}

std::string AlarmEventDetail(const AlarmEvent& event)
{
    // Stale events carry seconds and StaleAfter rather than channel settings, so they take their
    // own wording.
    if (event.kind == AlarmKind::Stale) {
        if (event.raised)
            return "stale: no reading for " + Seconds(event.value) + " (StaleAfter " +
                   SettingNumberText(event.limit) + " s)";
        if (event.runEnded)
            return "stale: the run ended";
        return "stale: a reading again after " + Seconds(event.value);
    }
    const bool high = event.kind == AlarmKind::High;
    std::string text = event.channelName + " " + WithUnit(event.settings, event.value);
    const std::string limit =
        std::string(high ? "High " : "Low ") + WithUnit(event.settings, event.limit);
    if (event.raised)
        return text + (high ? " above " : " below ") + limit;
    if (event.runEnded)
        return text + ", " + (high ? "above " : "below ") + limit + ": the run ended";
    text += (high ? " back below " : " back above ") + limit;
    // The deadband is named only when it is positive, as only then does the clear point differ
    // from the limit.
    if (event.settings.deadband > 0.0)
        text += " (deadband " +
                FormatNumber(event.settings.deadband, event.settings.shownDecimals()) + ")";
    return text;
}

void LogAlarmEvent(EventLog& log, const AlarmEvent& event)
{
    log.add(AlarmEventKind(event), event.slot, AlarmEventDetail(event));
}

AlarmSink::AlarmSink(AcquisitionSession& session) : session_(session) {}

void AlarmSink::setChannels(const ChannelTable* table)
{
    table_ = table;
    plan();
}

void AlarmSink::addListener(std::function<void(const AlarmEvent&)> listener)
{
    listeners_.push_back(std::move(listener));
}

ChannelAlarm AlarmSink::channelAlarm(int slot, int channel) const
{
    // slots_ has nine entries indexed directly by slot number; entry 0 is never used.
    if (slot < 1 || slot > 8 || channel < 1 || channel > kChannelCount)
        return ChannelAlarm::None;
    return slots_[static_cast<std::size_t>(slot)].state[static_cast<std::size_t>(channel - 1)];
}

bool AlarmSink::stale(int slot) const
{
    return slot >= 1 && slot <= 8 && slots_[static_cast<std::size_t>(slot)].stale;
}

bool AlarmSink::latest(int slot, std::array<std::int16_t, 16>& values) const
{
    if (slot < 1 || slot > 8 || !slots_[static_cast<std::size_t>(slot)].hasReading)
        return false;
    values = slots_[static_cast<std::size_t>(slot)].values;
    return true;
}

// The limits of each slot's sensor, from its run name; a channel whose limits
// went keeps no alarm.
void AlarmSink::plan()
{
    // Rebuilt from scratch on each call: the limited channels are packed at the front of limits,
    // and limitCount counts them.
    for (int slot = 1; slot <= 8; ++slot) {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        const std::string& name = session_.record().sensorName[static_cast<std::size_t>(slot)];
        const SensorChannels* sensor = table_ != nullptr ? table_->sensor(name) : nullptr;
        std::array<bool, kChannelCount> limited{};
        s.limitCount = 0;
        // No sensor, or no StaleAfter, gives 0, and 0 means the slot is not timed.
        s.staleAfter = sensor != nullptr ? sensor->staleAfter.value_or(0.0) : 0.0;
        for (int i = 0; sensor != nullptr && i < kChannelCount; ++i) {
            const ChannelSettings& c = sensor->channels[static_cast<std::size_t>(i)];
            if (!c.hasLimits())
                continue;
            Limit& l = s.limits[static_cast<std::size_t>(s.limitCount++)];
            l.index = i;
            l.gain = c.gain.value_or(1.0);
            l.offset = c.offset;
            l.hasLow = c.low.has_value();
            l.hasHigh = c.high.has_value();
            // A missing side becomes an infinity its comparison never passes: with no Low, value <
            // -infinity is never true.
            l.low = c.low.value_or(-std::numeric_limits<double>::infinity());
            l.high = c.high.value_or(std::numeric_limits<double>::infinity());
            // With High 9.0 and Deadband 0.1, highClear is 8.9.
            l.lowClear = l.low + c.deadband;
            l.highClear = l.high - c.deadband;
            limited[static_cast<std::size_t>(i)] = true;
        }
        // A channel that lost its limits drops its alarm state and lowers the active count,
        // without an event.
        for (int i = 0; i < kChannelCount; ++i) {
            ChannelAlarm& state = s.state[static_cast<std::size_t>(i)];
            if (state != ChannelAlarm::None && !limited[static_cast<std::size_t>(i)]) {
                state = ChannelAlarm::None;
                --active_;
            }
        }
        if (s.stale && s.staleAfter <= 0.0) {
            s.stale = false;
            --active_;
        }
    }
}

void AlarmSink::takeReading(const Reading& reading)
{
    if (reading.slot < 1 || reading.slot > 8)
        return;
    Slot& s = slots_[static_cast<std::size_t>(reading.slot)];
    s.values = reading.values;
    s.hasReading = true;
    if (s.staleAfter > 0.0) {
        const double now = session_.clock().seconds();
        // A reading on a stale slot first clears the alarm with the length of the silence:
        // lastSeen 100 and now 107 report 7 s.
        if (s.stale)
            staleChange(reading.slot, false, now - s.lastSeen, false);
        s.watching = true;
        s.lastSeen = now;
    }
    if (s.limitCount > 0)
        evaluate(reading.slot, s, reading);
}

void AlarmSink::evaluate(int slot, Slot& s, const Reading& reading)
{
    for (int k = 0; k < s.limitCount; ++k) {
        const Limit& l = s.limits[static_cast<std::size_t>(k)];
        // raw × gain + offset: raw 952 with gain 0.01 and offset 0 gives 9.52.
        const double value =
            static_cast<double>(reading.values[static_cast<std::size_t>(l.index)]) * l.gain +
            l.offset;
        const ChannelAlarm state = s.state[static_cast<std::size_t>(l.index)];
        // The comparisons are strict, so a value of exactly 9.0 against High 9.0 raises nothing.
        if (state == ChannelAlarm::None) {
            if (value > l.high)
                change(slot, l.index, state, ChannelAlarm::High, value, false);
            else if (value < l.low)
                change(slot, l.index, state, ChannelAlarm::Low, value, false);
        } else if (state == ChannelAlarm::High) {
            // With highClear 8.9, 8.95 keeps the alarm and 8.9 clears it. A value that is also
            // below Low raises Low right after, so one reading gives two events.
            if (value <= l.highClear) {
                change(slot, l.index, state, ChannelAlarm::None, value, false);
                if (value < l.low)
                    change(slot, l.index, ChannelAlarm::None, ChannelAlarm::Low, value, false);
            }
        } else if (value >= l.lowClear) {
            // Mirrors the High branch: the alarm clears at lowClear or above, and a value then
            // above High raises at once.
            change(slot, l.index, state, ChannelAlarm::None, value, false);
            if (value > l.high)
                change(slot, l.index, ChannelAlarm::None, ChannelAlarm::High, value, false);
        }
    }
}

void AlarmSink::change(int slot, int index, ChannelAlarm from, ChannelAlarm to, double value,
                       bool runEnded)
{
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.state[static_cast<std::size_t>(index)] = to;
    // None to High adds one and High to None takes one away; evaluate never goes straight from
    // High to Low, so each call moves the count by at most one.
    active_ += (to != ChannelAlarm::None ? 1 : 0) - (from != ChannelAlarm::None ? 1 : 0);
    const std::string& name = session_.record().sensorName[static_cast<std::size_t>(slot)];
    const ChannelSettings* settings =
        table_ != nullptr ? table_->channel(name, index + 1) : nullptr;
    AlarmEvent event;
    event.raised = to != ChannelAlarm::None;
    // A clear takes its kind from the state it leaves.
    const ChannelAlarm which = event.raised ? to : from;
    event.kind = which == ChannelAlarm::High ? AlarmKind::High : AlarmKind::Low;
    event.slot = slot;
    event.sensor = name;
    event.channel = index + 1;
    // Without settings the event keeps empty settings, so the limit reported is 0.
    if (settings != nullptr)
        event.settings = *settings;
    event.channelName = ChannelLabel(event.settings, index + 1);
    event.value = value;
    event.limit = event.kind == AlarmKind::High ? event.settings.high.value_or(0.0)
                                                : event.settings.low.value_or(0.0);
    event.runEnded = runEnded;
    event.time = session_.clock().now();
    tell(event);
}

void AlarmSink::staleChange(int slot, bool raised, double seconds, bool runEnded)
{
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.stale = raised;
    // Each caller checks s.stale first, so the count moves only on a real change.
    active_ += raised ? 1 : -1;
    AlarmEvent event;
    event.raised = raised;
    event.kind = AlarmKind::Stale;
    event.slot = slot;
    event.sensor = session_.record().sensorName[static_cast<std::size_t>(slot)];
    event.value = seconds;
    event.limit = s.staleAfter;
    event.runEnded = runEnded;
    event.time = session_.clock().now();
    tell(event);
}

void AlarmSink::tell(const AlarmEvent& event)
{
    // Listeners are called in the order they were added, before this returns.
    for (const auto& listener : listeners_)
        listener(event);
}

void AlarmSink::takeLinkEvent(const LinkEvent& event)
{
    // A sensor that answers again (a reconnect) is timed from then on.
    if (event.kind != LinkEventKind::Connected || event.slot < 1 || event.slot > 8)
        return;
    Slot& s = slots_[static_cast<std::size_t>(event.slot)];
    // A slot that is already timed keeps its lastSeen.
    if (s.staleAfter > 0.0 && !s.watching) {
        s.watching = true;
        s.lastSeen = session_.clock().seconds();
    }
}

void AlarmSink::cycleStarts()
{
    const double now = session_.clock().seconds();
    // plan runs again so limits and StaleAfter follow the sensor names of the new run record; then
    // only active slots that have a StaleAfter are timed, from now.
    plan();
    for (int slot = 1; slot <= 8; ++slot) {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        s.hasReading = false;
        s.watching = s.staleAfter > 0.0 && session_.slot(slot).active == 1;
        s.lastSeen = now;
    }
}

void AlarmSink::catchUp(bool final)
{
    const double now = session_.clock().seconds();
    const bool paused = session_.run().pauseFlag == 1;
    for (int slot = 1; slot <= 8; ++slot) {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (final) {
            for (int i = 0; i < kChannelCount; ++i) {
                const ChannelAlarm state = s.state[static_cast<std::size_t>(i)];
                if (state == ChannelAlarm::None)
                    continue;
                // The value shown is recomputed from the slot's last raw values, or 0 without a
                // table.
                const double value =
                    table_ != nullptr
                        ? table_->engineeringValue(
                              session_.record().sensorName[static_cast<std::size_t>(slot)], i + 1,
                              s.values[static_cast<std::size_t>(i)])
                        : 0.0;
                change(slot, i, state, ChannelAlarm::None, value, true);
            }
            if (s.stale)
                staleChange(slot, false, now - s.lastSeen, true);
            // Timing stops, so nothing goes stale after the end.
            s.watching = false;
            continue;
        }
        if (!s.watching)
            continue;
        if (paused) {
            s.lastSeen = now; // a pause is no silence
            continue;
        }
        // With StaleAfter 5 and lastSeen 100, now 105.2 raises with 5.2 s, while exactly 105.0
        // does not; a stale slot is not raised again until a reading clears it.
        if (!s.stale && now - s.lastSeen > s.staleAfter)
            staleChange(slot, true, now - s.lastSeen, false);
    }
}
