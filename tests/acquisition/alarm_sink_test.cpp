// Alarms against a session on a stepped clock: a table of crossings with the
// deadband, the texts of the events as the event log writes them, stale
// sensors, a pause, the end of a run, and the list an operator acknowledges.
#include "acquisition/alarms/alarm_list.h"
#include "acquisition/alarms/alarm_sink.h"
#include "acquisition/events/event_log.h"
#include "acquisition/session.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture with slot 1 named "Pump" and active, and the alarm sink attached to the session and
// reading limits from the channel table. Each alarm event is both stored as "kind: detail" text
// and passed to the operator's list.
class AlarmSinkTest : public ::testing::Test {
protected:
    AlarmSinkTest()
    {
        session.record().sensorName[1] = "Pump";
        session.slot(1).active = 1;
        session.sinks().attach(alarms);
        alarms.setChannels(&table);
        // The kind and the detail are joined here, so an expected line such as "alarm: DATA 1 21
        // above High 20" has the kind "alarm" and the rest as detail.
        alarms.addListener([this](const AlarmEvent& e) {
            events.push_back(AlarmEventKind(e) + ": " + AlarmEventDetail(e));
            list.take(e);
        });
    }
    // Only the first value is set. It is DATA 1 in the texts and channel 1 in channelAlarm(1, 1),
    // although it is channels[0] in the table.
    void read(std::int16_t data1)
    {
        Reading r;
        r.slot = 1;
        r.values[0] = data1;
        session.sinks().publishReading(r);
    }
    // The events are swapped out, so each check sees only what came after the previous take.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    SteppedClock clock;
    // Members are built in declaration order: clock before session and session before alarms,
    // because each takes the one before it.
    AcquisitionSession session{clock};
    AlarmSink alarms{session};
    ChannelTable table;
    AlarmList list;
    std::vector<std::string> events;
};

using Lines = std::vector<std::string>;

// Limits are strict and the deadband holds a clear back. With high 20 and deadband 2, 19 stays
// High and 18 clears. With low 10, 11 stays Low and 12 clears. A jump across both limits, such as
// 21 to 5, clears and raises in one reading.
TEST_F(AlarmSinkTest, crossingsRaiseAndTheDeadbandDelaysTheClear)
{
    ChannelSettings& c = table.edit("Pump").channels[0];
    c.low = 10;
    c.high = 20;
    c.deadband = 2;
    session.sinks().start();
    struct Step {
        std::int16_t raw;
        ChannelAlarm state;
        Lines events;
    };
    const Step steps[] = {
        {15, ChannelAlarm::None, {}},
        {20, ChannelAlarm::None, {}}, // at the limit: no alarm
        {21, ChannelAlarm::High, {"alarm: DATA 1 21 above High 20"}},
        {19, ChannelAlarm::High, {}}, // inside, but not by the deadband
        {18, ChannelAlarm::None, {"alarm cleared: DATA 1 18 back below High 20 (deadband 2)"}},
        {21, ChannelAlarm::High, {"alarm: DATA 1 21 above High 20"}},
        {5,
         ChannelAlarm::Low,
         {"alarm cleared: DATA 1 5 back below High 20 (deadband 2)",
          "alarm: DATA 1 5 below Low 10"}},
        {11, ChannelAlarm::Low, {}},
        {12, ChannelAlarm::None, {"alarm cleared: DATA 1 12 back above Low 10 (deadband 2)"}},
        {10, ChannelAlarm::None, {}},
        {9, ChannelAlarm::Low, {"alarm: DATA 1 9 below Low 10"}},
        {25,
         ChannelAlarm::High,
         {"alarm cleared: DATA 1 25 back above Low 10 (deadband 2)",
          "alarm: DATA 1 25 above High 20"}},
    };
    for (const Step& step : steps) {
        read(step.raw);
        EXPECT_EQ(alarms.channelAlarm(1, 1), step.state) << step.raw;
        EXPECT_EQ(take(), step.events) << step.raw;
        // There is one limited channel, so the count is 1 whenever it is in alarm.
        EXPECT_EQ(alarms.activeCount(), step.state == ChannelAlarm::None ? 0 : 1) << step.raw;
    }
    // The end of the cycle ends what is still active.
    session.sinks().catchUp(true);
    // Ending the cycle clears the alarm left by the last reading, 25, with its own text.
    EXPECT_EQ(take(), Lines{"alarm cleared: DATA 1 25, above High 20: the run ended"});
    EXPECT_EQ(alarms.activeCount(), 0);
}

// The raw value times the gain gives bar. 952 gives 9.52, above 9.00. 895 gives 8.95, inside the
// limit but not by 0.10, so it stays raised. 880 gives 8.80 and clears.
TEST_F(AlarmSinkTest, engineeringLimitsNameTheChannelValueAndLimitInTheEventLog)
{
    ChannelSettings& c = table.edit("Pump").channels[0];
    c.name = "Pressure";
    c.unit = "bar";
    c.gain = 0.01;
    c.high = 9.0;
    c.deadband = 0.1;
    table.edit("Pump").channels[3].low = -5; // a channel of its own, not crossed
    EventLog log(clock);
    log.setSensorName(1, "Pump");
    // This listener is added next to the fixture's, so the log receives the same events.
    alarms.addListener([&log](const AlarmEvent& e) { LogAlarmEvent(log, e); });
    session.sinks().start();
    read(952);
    read(895);
    read(880);
    ASSERT_EQ(log.recent().size(), 2u);
    const std::string& raised = log.recent()[0].line;
    EXPECT_NE(raised.find("Sensor 1 (Pump): alarm: Pressure 9.52 bar above High 9.00 bar"),
              std::string::npos)
        << raised;
    const std::string& cleared = log.recent()[1].line;
    EXPECT_NE(cleared.find("Sensor 1 (Pump): alarm cleared: Pressure 8.80 bar back below High "
                           "9.00 bar (deadband 0.10)"),
              std::string::npos)
        << cleared;
    EXPECT_EQ(alarms.channelAlarm(1, 4), ChannelAlarm::None);
}

// With staleAfter 5, 4.9 s without a reading is not stale and 5.1 s is. The clear reports 6.1 s,
// the time since start().
TEST_F(AlarmSinkTest, aSilentSensorGoesStaleButNotDuringAPause)
{
    table.edit("Pump").staleAfter = 5;
    session.sinks().start(); // slot 1 takes part: timed from now
    clock.advance(4.9);
    session.sinks().catchUp(false);
    EXPECT_FALSE(alarms.stale(1));
    clock.advance(0.2);
    session.sinks().catchUp(false);
    EXPECT_TRUE(alarms.stale(1));
    EXPECT_EQ(take(), Lines{"alarm: stale: no reading for 5.1 s (StaleAfter 5 s)"});
    session.sinks().catchUp(false);
    EXPECT_TRUE(take().empty()); // raised once
    clock.advance(1.0);
    read(1);
    EXPECT_EQ(take(), Lines{"alarm cleared: stale: a reading again after 6.1 s"});
    EXPECT_EQ(alarms.activeCount(), 0);

    // Sixty paused seconds followed by four running ones raise nothing, so the paused time does
    // not count towards the 5 s.
    session.run().pauseFlag = 1;
    clock.advance(60);
    session.sinks().catchUp(false);
    session.run().pauseFlag = 0;
    clock.advance(4);
    session.sinks().catchUp(false);
    EXPECT_TRUE(take().empty());

    // A slot that does not take part is not timed until it is connected.
    session.record().sensorName[2] = "Pump";
    // The second start() times slot 1 afresh. Slot 2 is named but inactive, so it is timed only
    // after its Connected event.
    session.sinks().start();
    clock.advance(6);
    session.sinks().catchUp(false);
    EXPECT_FALSE(alarms.stale(2));
    EXPECT_TRUE(alarms.stale(1));
    session.sinks().publishLinkEvent(2, LinkEventKind::Connected);
    clock.advance(6);
    session.sinks().catchUp(false);
    EXPECT_TRUE(alarms.stale(2));
    // The end of the run clears both stale alarms.
    session.sinks().catchUp(true);
    EXPECT_EQ(alarms.activeCount(), 0);
}

// A cleared entry stays until it is acknowledged. An entry acknowledged while active stays until
// it clears. Once removed, its id can no longer be acknowledged.
TEST_F(AlarmSinkTest, aClearedAlarmStaysListedUntilAcknowledged)
{
    table.edit("Pump").channels[0].high = 20;
    session.sinks().start();
    read(21);
    ASSERT_EQ(list.entries().size(), 1u);
    const std::uint64_t first = list.entries()[0].id;
    read(0);
    ASSERT_EQ(list.entries().size(), 1u); // cleared, not yet acknowledged
    EXPECT_FALSE(list.entries()[0].active());
    read(21); // raised again: a second entry
    ASSERT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.activeCount(), 1u);
    EXPECT_TRUE(list.acknowledge(first));
    ASSERT_EQ(list.entries().size(), 1u);
    // Acknowledged while active: listed until it clears.
    list.acknowledgeAll();
    EXPECT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.unacknowledgedCount(), 0u);
    read(0);
    EXPECT_TRUE(list.entries().empty());
    EXPECT_FALSE(list.acknowledge(first));
}

} // namespace
