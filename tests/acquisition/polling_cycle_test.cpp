// The polling cycle of record modes 0 and 1 against simulated sensors over
// loopback TCP and pseudo-terminal serial links, on the real panels.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "link/link_state.h"
#include "support/acquisition_test_support.h"
#include "support/panel_set_fixture.h"
#include "ui/callback_table.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PollingCycleTest : public AcquisitionCycleTest {
protected:
    static void SetFailureShown(int slot, int visible)
    {
        const auto index = static_cast<std::size_t>(slot);
        SetCtrlAttribute(panels().sensorDisplay[index], PAGEPC4_FAILURE, ATTR_VISIBLE, visible);
        SetCtrlAttribute(panels().sensorSummary[index], PAGEPC8_FAILURE, ATTR_VISIBLE, visible);
    }
    static double SamplesShown(int panel, int control)
    {
        double shown = -1;
        GetCtrlVal(panel, control, shown);
        return shown;
    }

    static bool Never() { return false; }
};

} // namespace

// Five timed passes: five poll broadcasts, five rows per sensor, the counter
// signal's samples 0 to 4 in order, shown on both panels, failure indicators
// hidden; the pacing timer runs at the record interval during the run and is
// off after it.
TEST_F(PollingCycleTest, recordCountFiveMakesFivePassesAndFiveRowsPerSensor)
{
    SimulatedSlots sensors({"--signal", "counter", "--tcp", "0", "--serial"});
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(2);
    SetRunSettings(kRecordModeCount, 1, 5);
    SetFailureShown(1, 1); // from an earlier run: an accepted reply hides it
    SetFailureShown(2, 1);

    double intervalDuringRun = -1;
    int enabledDuringRun = -1;
    QTimer::singleShot(500, [&] {
        GetCtrlAttribute(panels().mainPanel, MAINP_TIMER, ATTR_INTERVAL, intervalDuringRun);
        GetCtrlAttribute(panels().mainPanel, MAINP_TIMER, ATTR_ENABLED, enabledDuringRun);
    });
    ASSERT_TRUE(RunCycle(Never, 20000));

    EXPECT_EQ(TheRunState().runFlag, 0);
    EXPECT_EQ(TheRunState().cycleCounter, 5);
    EXPECT_EQ(intervalDuringRun, 1.0);
    EXPECT_EQ(enabledDuringRun, 1);
    int enabledAfter = -1;
    GetCtrlAttribute(panels().mainPanel, MAINP_TIMER, ATTR_ENABLED, enabledAfter);
    EXPECT_EQ(enabledAfter, 0);

    auto counts = sensors.sim().counts();
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        EXPECT_EQ(counts[s].requests, 5);
        const auto rows = files.rows(s);
        ASSERT_EQ(rows.size(), 5u);
        for (int sample = 0; sample < 5; ++sample) {
            const auto& row = rows[static_cast<std::size_t>(sample)];
            ASSERT_EQ(row.size(), 16u);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(row[static_cast<std::size_t>(i)], sample + i);
        }
        const auto index = static_cast<std::size_t>(s);
        EXPECT_EQ(SlotOf(s).sampleCount, 5.0);
        EXPECT_EQ(SamplesShown(panels().sensorDisplay[index], PAGEPC4_SAMPLES), 5.0);
        EXPECT_EQ(SamplesShown(panels().sensorSummary[index], PAGEPC8_SAMPLES), 5.0);
        for (int n = 1; n <= 16; ++n) {
            int shown = -1;
            GetCtrlVal(panels().sensorDisplay[index], PAGEPC4_DATA(n), shown);
            EXPECT_EQ(shown, 4 + n - 1) << "DATA" << n;
        }
        EXPECT_FALSE(FailureShown(s));
    }
    EXPECT_EQ(CurrentValues()[0], 4); // slot 2's last reply
}

// Faulty sensors beside a good one, three passes: every fault shows the
// failure indicator and writes nothing, the run still ends after its passes,
// and the good sensor loses nothing. A reply without payload is no reading in
// a polling run and leaves the failure indicator as it was.
TEST_F(PollingCycleTest, faultySensorsShowFailureEveryPassAndTheRunStillEnds)
{
    SimulatedSlots sensors({"--signal", "counter",                                         //
                            "--tcp",    "0",                                               // 1 good
                            "--tcp",    "0",       "--fault",         "silence/poll",      // 2
                            "--serial", "--fault", "bad-header/poll",                      // 3
                            "--tcp",    "0",       "--fault",         "bad-payload/poll",  // 4
                            "--tcp",    "0",       "--fault",         "bad-sync/poll",     // 5
                            "--tcp",    "0",       "--fault",         "oversize:0/poll",   // 6
                            "--tcp",    "0",       "--fault",         "oversize:0/poll"}); // 7
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(7);
    SetRunSettings(kRecordModeCount, 1, 3);
    SetFailureShown(6, 1);

    std::vector<int> shownAfterPass;
    int passesSeen = 0;
    ASSERT_TRUE(RunCycle(
        [&] {
            // Between passes: the sensors that failed the pass just ended,
            // whose indicators are then hidden for the next pass to show again.
            if (TheRunState().cycleCounter > passesSeen) {
                passesSeen = TheRunState().cycleCounter;
                int failing = 0;
                for (int s = 2; s <= 5; ++s) {
                    failing += FailureShown(s) ? 1 : 0;
                    SetFailureShown(s, 0);
                }
                shownAfterPass.push_back(failing);
            }
            return false;
        },
        20000));

    EXPECT_EQ(TheRunState().cycleCounter, 3);
    EXPECT_EQ(shownAfterPass, (std::vector<int>{4, 4}));
    auto counts = sensors.sim().counts();
    for (int s = 1; s <= 7; ++s)
        EXPECT_EQ(counts[s].requests, 3) << "slot " << s;
    EXPECT_EQ(files.rows(1).size(), 3u);
    EXPECT_FALSE(FailureShown(1));
    for (int s = 2; s <= 7; ++s) {
        EXPECT_TRUE(files.rows(s).empty()) << "slot " << s;
        EXPECT_EQ(SlotOf(s).sampleCount, 0.0) << "slot " << s;
    }
    for (int s = 2; s <= 5; ++s)
        EXPECT_TRUE(FailureShown(s)) << "slot " << s;
    EXPECT_TRUE(FailureShown(6));
    EXPECT_FALSE(FailureShown(7));
}

// A stop while the pass waits for its tick: the pass still takes the reply
// that arrived and writes its row, then the cycle ends without a further pass.
TEST_F(PollingCycleTest, stopWhileWaitingForTheTickLetsThePassTakeItsReplies)
{
    SimulatedSlots sensors({"--signal", "counter", "--tcp", "0", "--serial"});
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(2);
    SetRunSettings(kRecordModePoll, 60, 0);

    QTimer::singleShot(300, [] { TheRunState().runFlag = 0; });
    ASSERT_TRUE(RunCycle(Never, 20000));

    EXPECT_EQ(TheRunState().cycleCounter, 1);
    EXPECT_EQ(files.rows(1).size(), 1u);
    EXPECT_EQ(files.rows(2).size(), 1u);
    EXPECT_EQ(sensors.sim().counts()[1].requests, 1);
}

// A pause holds the pass after its tick; on continue the pass takes the reply
// that arrived meanwhile. A stop while paused ends the run.
TEST_F(PollingCycleTest, pauseHoldsThePassUntilContinueAndStopEndsAPause)
{
    SimulatedSlots sensors({"--signal", "counter", "--tcp", "0"});
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(1);
    SetRunSettings(kRecordModePoll, 1, 0);
    TheRunState().pauseFlag = 1; // chosen while the sensors were connected

    std::size_t rowsWhilePaused = 99;
    QTimer::singleShot(1500, [&] {
        rowsWhilePaused = files.rows(1).size();
        TheRunState().pauseFlag = 0;
    });
    QTimer::singleShot(1700, [] { TheRunState().pauseFlag = 1; });
    QTimer::singleShot(3500, [] {
        TheRunState().pauseFlag = 0; // the Stop recording item
        TheRunState().runFlag = 0;
    });
    ASSERT_TRUE(RunCycle(Never, 20000));

    EXPECT_EQ(rowsWhilePaused, 0u);
    // Pass 1 ran on continue; pass 2 held by the second pause, ended by the stop.
    EXPECT_EQ(TheRunState().cycleCounter, 2);
    EXPECT_EQ(files.rows(1).size(), 2u);
    EXPECT_EQ(sensors.sim().counts()[1].requests, 2);
}

// Record count 0 ends only when the 16-bit cycle counter wraps to 0. No slot is
// active, and an interval of 0 lets the timer tick as fast as events allow.
TEST_F(PollingCycleTest, recordCountZeroEndsAfter65536Passes)
{
    ResetLinks();
    SetRunSettings(kRecordModeCount, 0, 0);
    long long passes = 0;
    int last = 0;
    ASSERT_TRUE(RunCycle(
        [&] {
            const int now = TheRunState().cycleCounter;
            passes += (now - last + 65536) % 65536;
            last = now;
            return false;
        },
        60000));
    passes += (65536 - last) % 65536;
    EXPECT_EQ(TheRunState().cycleCounter, 0);
    EXPECT_EQ(passes, 65536);
}

// The pacing timer's tick clears the pacing flag; other events leave it.
TEST(PacingTimer, onlyTheTickClearsThePacingFlag)
{
    TheRunState().pacingFlag = 1;
    EXPECT_EQ(CBF_TimerSlowDown(0, 0, EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(TheRunState().pacingFlag, 1);
    EXPECT_EQ(CBF_TimerSlowDown(0, 0, EVENT_TIMER_TICK, nullptr, 0, 0), 0);
    EXPECT_EQ(TheRunState().pacingFlag, 0);
}
