// The run section of the status line: its text for each state of a run.
#include "acquisition/acquisition.h"
#include "recording/run_status_line.h"

#include <gtest/gtest.h>

namespace {

// Shared running snapshot: 5 passes done, elapsed 3725.4 s (3600 + 120 + 5, printed 1:02:05), rows
// for 1 and 3 only, and a rate of 812.4 printed as 812. Saving is left at its default, and under
// that default the rows are listed.
RunStatusSnapshot Running(std::uint16_t mode)
{
    RunStatusSnapshot s;
    s.phase = RunPhase::Running;
    s.recordMode = mode;
    s.recordInterval = 10;
    s.recordCount = 15;
    s.passes = 5;
    s.elapsed = 3725.4;
    s.rows[1] = 50;
    s.rows[3] = 48;
    s.rowsPerSecond = 812.4;
    return s;
}

TEST(RunStatusLineTest, textSaysStateModeProgressRowsAndEnding)
{
    struct Case {
        const char* name;
        RunStatusSnapshot status;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({"never run", {}, "Idle"});
    RunStatusSnapshot starting;
    starting.phase = RunPhase::Starting;
    starting.recordMode = kRecordModeStream;
    cases.push_back({"starting", starting, "Starting · stream"});
    // The pass shown is passes + 1 = 6. The time left counts the passes after it: (15 - 6) × 10 s
    // = 90 s, printed 1:30.
    cases.push_back({"counted: pass 6 of 15, 9 passes of 10 s left", Running(kRecordModeCount),
                     "Running · counted passes · pass 6 of 15, 1:30 left · rows 1: 50  3: 48 · "
                     "812 rows/s"});
    // Pausing only changes the first word. Poll mode has no pass count, so elapsed time is shown
    // instead.
    RunStatusSnapshot paused = Running(kRecordModePoll);
    paused.paused = true;
    cases.push_back({"paused, until stopped: elapsed", paused,
                     "Paused · passes until stopped · elapsed 1:02:05 · rows 1: 50  3: 48 · "
                     "812 rows/s"});
    // A record count of 0 is expected to mean 65536 passes, so the time left is (65536 - 6) × 1 s
    // = 65530 s, printed 18:12:10.
    RunStatusSnapshot countZero = Running(kRecordModeCount);
    countZero.recordCount = 0;
    countZero.recordInterval = 1;
    cases.push_back({"count 0 runs 65536 passes", countZero,
                     "Running · counted passes · pass 6 of 65536, 18:12:10 left · rows 1: 50  3: "
                     "48 · 812 rows/s"});
    RunStatusSnapshot notSaved = Running(kRecordModeStream);
    // With saving off, "rows not saved" replaces both the row list and the rate.
    notSaved.saving = false;
    notSaved.phase = RunPhase::Stopping;
    cases.push_back({"stopping, rows not saved", notSaved,
                     "Stopping · stream · elapsed 1:02:05 · rows not saved"});
    RunStatusSnapshot byItself;
    byItself.lastEnding = RunEnding::ByItself;
    byItself.lastPasses = 15;
    byItself.lastDuration = 150.2;
    cases.push_back({"ended by itself", byItself,
                     "Idle – the last run ended by itself after 15 passes (2:30)"});
    RunStatusSnapshot stopped;
    stopped.lastEnding = RunEnding::Stopped;
    // 59.9 s prints as 0:59, so seconds are cut off rather than rounded.
    stopped.lastDuration = 59.9;
    cases.push_back({"stopped", stopped, "Idle – the last run was stopped after 0:59"});
    // After a stop, the idle text still lists the last rows but drops the rate.
    RunStatusSnapshot stoppedWithRows = Running(kRecordModeStream);
    stoppedWithRows.phase = RunPhase::Idle;
    stoppedWithRows.lastEnding = RunEnding::Stopped;
    stoppedWithRows.lastDuration = 59.9;
    cases.push_back({"stopped keeps its rows", stoppedWithRows,
                     "Idle – the last run was stopped after 0:59 · rows 1: 50  3: 48"});
    RunStatusSnapshot refused;
    refused.lastEnding = RunEnding::NotStarted;
    cases.push_back({"did not start", refused, "Idle – the last run did not start"});
    for (const Case& c : cases)
        EXPECT_EQ(RunStatusText(c.status), c.text) << c.name;
}

} // namespace
