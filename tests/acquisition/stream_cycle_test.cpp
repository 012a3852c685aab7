// The stream cycle of record mode 2 against simulated sensors over loopback
// TCP and pseudo-terminal serial links, on the real panels.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "support/acquisition_test_support.h"
#include "support/panel_set_fixture.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using StreamCycleTest = AcquisitionCycleTest;

// Streams until every one of the first slotCount sensors has `wanted` samples,
// then silences the simulator, lets what is under way arrive and ends the run
// once nothing more comes. The counts are the simulator's final ones.
std::map<int, SensorSim::Counts> StreamThenSilence(SimulatedSlots& sensors, int slotCount,
                                                   double wanted)
{
    SetRunSettings(kRecordModeStream, 0, 0);
    bool silenced = false;
    QDeadlineTimer quiet;
    double lastTotal = -1;
    const bool inTime = RunCycle(
        [&] {
            double total = 0;
            double least = 1e9;
            for (int s = 1; s <= slotCount; ++s) {
                total += SlotOf(s).sampleCount;
                least = std::min(least, SlotOf(s).sampleCount);
            }
            if (!silenced) {
                if (least < wanted)
                    return false;
                EXPECT_TRUE(sensors.sim().control("fault all silence/data on").startsWith("ok"));
                silenced = true;
                quiet.setRemainingTime(500);
                lastTotal = total;
                return false;
            }
            if (total != lastTotal) {
                lastTotal = total;
                quiet.setRemainingTime(500);
            }
            return quiet.hasExpired();
        },
        30000);
    EXPECT_TRUE(inTime) << "the stream did not reach " << wanted << " samples per slot";
    return sensors.sim().stop();
}

// Rows whose values are the counter signal's samples from `first` on, one
// after the other: word i of sample n is n + i.
void ExpectConsecutiveSamples(const std::vector<std::vector<int>>& rows)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 16u) << "row " << k;
        const int n = rows[0][0] + static_cast<int>(k);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(rows[k][static_cast<std::size_t>(i)], n + i) << "row " << k;
    }
}

} // namespace

// Every streamed frame is a row, over TCP and RS-232, and frames that arrive
// glued together over TCP each give their reading.
TEST_F(StreamCycleTest, everyStreamedFrameIsARow)
{
    SimulatedSlots sensors({"--signal", "counter", "--rate", "50",     //
                            "--tcp", "0",                              // 1
                            "--serial", "--baud", "0",                 // 2
                            "--tcp", "0", "--fault", "glue:3/data",    // 3
                            "--tcp", "0", "--fault", "glue:25/data"}); // 4: 1000 bytes
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(4);
    auto counts = StreamThenSilence(sensors, 4, 50);

    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const auto rows = files.rows(s);
        EXPECT_EQ(static_cast<long long>(rows.size()),
                  counts[s].frames - 1); // less the start reply
        EXPECT_EQ(SlotOf(s).sampleCount, static_cast<double>(rows.size()));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], 0);
        ExpectConsecutiveSamples(rows);
        // The displays, refreshed at screen rate, end with the latest reading.
        const auto index = static_cast<std::size_t>(s);
        double samplesShown = -1;
        GetCtrlVal(panels().sensorSummary[index], PAGEPC8_SAMPLES, samplesShown);
        EXPECT_EQ(samplesShown, static_cast<double>(rows.size()));
        for (int n = 1; n <= 16; ++n) {
            int shown = -1;
            GetCtrlVal(panels().sensorDisplay[index], PAGEPC4_DATA(n), shown);
            EXPECT_EQ(shown, rows.back()[static_cast<std::size_t>(n - 1)]) << "DATA" << n;
        }
    }
    EXPECT_EQ(TheRunState().cycleCounter, 0);
}

// Frames written in pieces of every size from one byte up: each slot records
// the same consecutive samples as an unbroken stream would.
TEST_F(StreamCycleTest, framesSplitAtAnyOffsetGiveTheSameRows)
{
    const int sizes[] = {1, 2, 3, 5, 7, 8, 9, 39};
    QStringList args{"--signal", "counter", "--rate", "20"};
    for (int size : sizes)
        args << "--tcp"
             << "0"
             << "--fault" << QStringLiteral("split:%1,1/data").arg(size);
    SimulatedSlots sensors(args);
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(8);
    auto counts = StreamThenSilence(sensors, 8, 8);

    for (int s = 1; s <= 8; ++s) {
        SCOPED_TRACE("pieces of " + std::to_string(sizes[s - 1]));
        const auto rows = files.rows(s);
        EXPECT_EQ(static_cast<long long>(rows.size()), counts[s].frames - 1);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], 0);
        ExpectConsecutiveSamples(rows);
    }
}

// Stop while sensors keep sending as fast as the link takes: the run ends
// within a round of passes, and every frame taken is one whole row in order.
TEST_F(StreamCycleTest, stopWhileFramesKeepComingEndsTheRunPromptlyWithWholeRows)
{
    SimulatedSlots sensors({"--signal", "counter", "--rate", "100000", //
                            "--tcp", "0", "--tcp", "0", "--tcp", "0", "--tcp", "0"});
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(4);
    SetRunSettings(kRecordModeStream, 0, 0);
    QElapsedTimer sinceStop;
    const bool inTime = RunCycle(
        [&] {
            for (int s = 1; s <= 4; ++s) {
                if (SlotOf(s).sampleCount < 3000)
                    return false;
            }
            sinceStop.start();
            return true;
        },
        30000);
    ASSERT_TRUE(inTime);
    // Generous: a round is at most 64 passes and a short gather.
    EXPECT_LT(sinceStop.elapsed(), 2000);

    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const auto rows = files.rows(s);
        EXPECT_EQ(static_cast<double>(rows.size()), SlotOf(s).sampleCount);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], 0);
        ExpectConsecutiveSamples(rows);
        QFile file(QString::fromStdString(TheRunRecord().outputFilePath[std::size_t(s)]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().endsWith('\n')); // no row cut short
    }
}

// Over RS-232 the bytes behind a frame stay queued for the next one: at a high
// rate, and with frames that arrive glued together, every frame is a row.
TEST_F(StreamCycleTest, everyFrameOverRs232IsARowAtAHighRate)
{
    SimulatedSlots sensors({"--signal", "counter", "--rate", "1000",               //
                            "--serial", "--baud", "0",                             // 1
                            "--serial", "--baud", "0", "--fault", "glue:4/data"}); // 2
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(2);
    auto counts = StreamThenSilence(sensors, 2, 2000);

    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const auto rows = files.rows(s);
        EXPECT_EQ(counts[s].dropped, 0);
        EXPECT_EQ(static_cast<long long>(rows.size()), counts[s].frames - 1);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], 0);
        ExpectConsecutiveSamples(rows);
    }
}

// Bad frames in a stream are dropped silently: the slot finds the next good
// frame, writes nothing for the bad one and shows no failure. Garbage before a
// frame costs nothing: the bytes up to the next sync byte are dropped.
TEST_F(StreamCycleTest, badFramesAreSkippedSilentlyAndTheStreamResynchronises)
{
    const struct {
        QStringList link;
        const char* fault;
        int badEvery; // every so many data frames are lost; 0: none
    } cases[] = {
        {{"--tcp", "0"}, "bad-header@3/data", 3},
        {{"--serial", "--baud", "0"}, "bad-header@3/data", 3},
        {{"--tcp", "0"}, "bad-payload@4/data", 4},
        {{"--serial", "--baud", "0"}, "bad-payload@4/data", 4},
        {{"--tcp", "0"}, "oversize:2000@3/data", 3},
        {{"--serial", "--baud", "0"}, "oversize:1017@3/data", 3},
        {{"--tcp", "0"}, "garbage:11@2/data", 0},
        {{"--serial", "--baud", "0"}, "garbage:11@2/data", 0},
    };
    constexpr int kCases = static_cast<int>(std::size(cases));
    QStringList args{"--signal", "counter", "--rate", "50"};
    for (const auto& c : cases)
        args << c.link << "--fault" << c.fault;
    SimulatedSlots sensors(args);
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(kCases);
    auto counts = StreamThenSilence(sensors, kCases, 20);

    for (int s = 1; s <= kCases; ++s) {
        const auto& c = cases[s - 1];
        SCOPED_TRACE(c.link.front().toStdString() + " " + c.fault);
        const auto rows = files.rows(s);
        const long long dataFrames = counts[s].frames - 1; // less the start reply
        const long long bad = c.badEvery > 0 ? dataFrames / c.badEvery : 0;
        EXPECT_EQ(static_cast<long long>(rows.size()), dataFrames - bad);
        EXPECT_FALSE(FailureShown(s));
        for (std::size_t k = 1; k < rows.size(); ++k)
            EXPECT_GT(rows[k][0], rows[k - 1][0]) << "row " << k;
    }
}

// A frame that announces no payload is a reading of sixteen zeros in a stream;
// the payload bytes that still follow it are skipped.
TEST_F(StreamCycleTest, frameWithoutPayloadIsAReadingOfZeros)
{
    SimulatedSlots sensors({"--signal", "constant:7", "--rate", "50",                  //
                            "--tcp", "0", "--fault", "oversize:0/data",                // 1
                            "--serial", "--baud", "0", "--fault", "oversize:0/data"}); // 2
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(2);
    auto counts = StreamThenSilence(sensors, 2, 10);

    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const auto rows = files.rows(s);
        EXPECT_EQ(static_cast<long long>(rows.size()), counts[s].frames - 1);
        for (const auto& row : rows)
            EXPECT_EQ(row, std::vector<int>(16, 0));
    }
}

// A sensor that does not answer the stream start shows "CONNECTION FAILURE"
// and its failure indicator and takes no part; the others stream on.
TEST_F(StreamCycleTest, sensorFailingTheStreamStartLeavesTheRun)
{
    SimulatedSlots sensors({"--signal", "counter", "--rate", "50", "--tcp", "0", //
                            "--tcp", "0", "--fault", "silence"});
    ASSERT_EQ(sensors.error(), "");
    RunOutputFiles files(2);
    SetRunSettings(kRecordModeStream, 0, 0);
    ASSERT_TRUE(RunCycle([] { return SlotOf(1).sampleCount >= 5; }, 20000));

    EXPECT_EQ(SlotOf(2).active, 0);
    EXPECT_EQ(SlotOf(1).active, 1);
    std::string onDisplay;
    std::string onSummary;
    GetCtrlVal(panels().sensorDisplay[2], PAGEPC4_STATUS, onDisplay);
    GetCtrlVal(panels().sensorSummary[2], PAGEPC8_STATUS, onSummary);
    EXPECT_EQ(onDisplay, "CONNECTION FAILURE");
    EXPECT_EQ(onSummary, "CONNECTION FAILURE");
    EXPECT_TRUE(FailureShown(2));
    EXPECT_FALSE(FailureShown(1));
    EXPECT_GE(files.rows(1).size(), 5u);
    EXPECT_TRUE(files.rows(2).empty());
}
