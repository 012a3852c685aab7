// Alarms as a sink: each reading's channels against their limits (Channels.cfg,
// core/channels/), and each sensor against its StaleAfter.
//
// A channel with a High limit raises a high alarm when its engineering value
// goes above High, and clears it when the value comes back to High - Deadband
// or below; Low the other way round (below Low raises, Low + Deadband or above
// clears). A value at the limit itself raises nothing. A sensor whose latest
// reading is older than its StaleAfter seconds (from the start of the cycle
// for a sensor taking part, from its last reading otherwise) raises a stale
// alarm; its next reading clears it. While a run is paused no sensor goes
// stale. When the cycle ends, the alarms still active are cleared ("the run
// ended").
//
// Each raise and clear is an AlarmEvent handed to the listeners (the event
// log, the publisher, the window's alarm list). Evaluating a reading without a
// crossing copies it and compares its limited channels: no allocation, no
// text.
#pragma once

#include "core/channels/channel_settings.h"
#include "core/readings/reading_sinks.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AcquisitionSession;
class EventLog;

enum class AlarmKind { Low, High, Stale };

struct AlarmEvent {
    bool raised = true; // false: cleared
    AlarmKind kind = AlarmKind::High;
    int slot = 0;
    std::string sensor;
    int channel = 0;          // 1 to 16; 0 for a stale sensor
    std::string channelName;  // "Pressure", or "DATA 2" without a name
    ChannelSettings settings; // the channel's settings (unit, decimals); empty when stale
    double value = 0.0;       // the engineering value; stale: seconds since the last reading
    double limit = 0.0;       // the limit crossed; stale: StaleAfter
    bool runEnded = false;    // cleared because the cycle ended
    std::chrono::system_clock::time_point time;
};

// "alarm" for a raise, "alarm cleared" for a clear: the event log's kind.
std::string AlarmEventKind(const AlarmEvent& event);
// "Pressure 9.52 bar above High 9.00 bar",
// "Pressure 8.80 bar back below High 9.00 bar (deadband 0.10)",
// "stale: no reading for 5.0 s (StaleAfter 5 s)".
std::string AlarmEventDetail(const AlarmEvent& event);
// The event into the log: "Sensor 1 (Pump): alarm: Pressure 9.52 bar above High 9.00 bar".
void LogAlarmEvent(EventLog& log, const AlarmEvent& event);

enum class ChannelAlarm : std::uint8_t { None, Low, High };

class AlarmSink final : public ReadingSink {
public:
    // Sensor names come from the session's run record, time from its clock,
    // the pause from its run state.
    explicit AlarmSink(AcquisitionSession& session);

    // The channel settings in force (not owned; nullptr: none). Alarms of
    // channels that lose their limits end without an event.
    void setChannels(const ChannelTable* table);
    void addListener(std::function<void(const AlarmEvent&)> listener);

    ChannelAlarm channelAlarm(int slot, int channel) const;
    bool stale(int slot) const;
    // Active alarms of every slot (stale sensors included).
    int activeCount() const { return active_; }
    // The slot's latest raw values; false before its first reading of the cycle.
    bool latest(int slot, std::array<std::int16_t, 16>& values) const;

    void takeReading(const Reading& reading) override;
    void takeLinkEvent(const LinkEvent& event) override;
    void cycleStarts() override;
    void catchUp(bool final) override;

private:
    struct Limit {
        int index = 0; // channel - 1
        double gain = 1.0;
        double offset = 0.0;
        double low = 0.0;
        double high = 0.0;
        double lowClear = 0.0;  // Low + Deadband
        double highClear = 0.0; // High - Deadband
        bool hasLow = false;
        bool hasHigh = false;
    };
    struct Slot {
        std::array<Limit, kChannelCount> limits{};
        int limitCount = 0;
        std::array<ChannelAlarm, kChannelCount> state{};
        std::array<std::int16_t, 16> values{};
        bool hasReading = false;
        double staleAfter = 0.0; // 0: not watched
        bool watching = false;   // stale timing runs
        double lastSeen = 0.0;   // the clock's seconds
        bool stale = false;
    };

    void plan();
    void evaluate(int slot, Slot& s, const Reading& reading);
    void change(int slot, int index, ChannelAlarm from, ChannelAlarm to, double value,
                bool runEnded);
    void staleChange(int slot, bool raised, double seconds, bool runEnded);
    void tell(const AlarmEvent& event);

    AcquisitionSession& session_;
    const ChannelTable* table_ = nullptr;
    std::array<Slot, 9> slots_{};
    int active_ = 0;
    std::vector<std::function<void(const AlarmEvent&)>> listeners_;
};
