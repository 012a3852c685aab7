/*
 * Builds what the acquisition cycle tests stand on: SimulatedSlots starts a sensor simulator and
 * points each slot's link at it, RunOutputFiles fills the shared run record and writes one headed
 * output file per slot, and RunCycle drives the stream or polling cycle while a timer ends the
 * run. All of these work on process-wide state (Links, TheRunState, TheRunRecord, WindowSession).
 * So each constructor starts that state from a clean value, and each destructor resets it again.
 * rows reads back what the cycle appended to a slot's file.
 */
#include "support/acquisition_test_support.h"

#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "core/output/run_record.h"
#include "link/transport.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

SimulatedSlots::SimulatedSlots(const QStringList& simArguments)
{
    // Starts from a clean link state so that no port from an earlier test is still open when the
    // slots are set.
    ResetLinks();
    sim_ = std::make_unique<SensorSim>(simArguments);
    // On a failed start no slot is set, so error() holds the simulator's own reason instead of a
    // row of failed opens.
    if (!sim_->isReady()) {
        error_ = sim_->startError().toStdString();
        return;
    }
    // Slots count from 1 and stop at the smaller of the sensor count and kLinkSlots - 1; with 3
    // sensors, slots 1 to 3 are used.
    for (int s = 1; s <= sim_->sensorCount() && s < kLinkSlots; ++s) {
        // A sensor with TCP port 0 is served over its pseudo-terminal: sensor 2's device is mapped
        // to COM22 in ComPorts.cfg and slot 2 is set to that COM number.
        if (sim_->tcpPort(s) != 0) {
            SetTcpSlot(s, sim_->tcpPort(s));
        } else {
            dir_.map(20 + s, sim_->ptyPath(s));
            SetSerialSlot(s, 20 + s);
        }
        // A failed open is collected rather than ending the loop, so every slot is tried and
        // error() lists each one as "slot N: text; ".
        if (OpenSlot(s) < 0)
            error_ += "slot " + std::to_string(s) + ": " + Links().linkErrorText + "; ";
    }
}

SimulatedSlots::~SimulatedSlots()
{
    // Runs before the members are destroyed, so the links close while the simulator still runs and
    // before dir_ restores the program directory.
    ResetLinks();
}

RunOutputFiles::RunOutputFiles(int slotCount)
{
    // While this object lives, the output file writer receives the cycle's readings; the
    // destructor detaches it.
    WindowSession().sinks().attach(WindowSession().outputFiles());
    RunRecord& record = TheRunRecord();
    // Fresh record first; then only indices 1 to 16 of dataSave are set, and index 0 keeps its
    // default.
    record = RunRecord{};
    record.saveData = 1;
    for (int n = 1; n <= 16; ++n)
        record.dataSave[static_cast<std::size_t>(n)] = 1;
    // Each slot gets the name "Sensor N" and a file slotN.txt in the temporary directory.
    for (int s = 1; s <= slotCount && s < kLinkSlots; ++s) {
        const auto index = static_cast<std::size_t>(s);
        record.sensorName[index] = "Sensor " + std::to_string(s);
        record.outputFilePath[index] =
            QDir(dir_.path()).filePath(QStringLiteral("slot%1.txt").arg(s)).toStdString();
        // The header is written now because the cycle appends rows after it; a failed open or
        // write fails the test, but construction goes on.
        QFile file(QString::fromStdString(record.outputFilePath[index]));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                    WriteOutputHeader(file, TheRunRecord(), record.sensorName[index]));
    }
}

RunOutputFiles::~RunOutputFiles()
{
    // Detached first, so the writer no longer sees a record that is about to be emptied.
    WindowSession().sinks().detach(WindowSession().outputFiles());
    TheRunRecord() = RunRecord{};
}

// The path comes from TheRunRecord, so this is only meaningful while the RunOutputFiles object
// lives; a file that cannot be opened gives no rows.
std::vector<std::vector<int>> RunOutputFiles::rows(int slot) const
{
    std::vector<std::vector<int>> rows;
    QFile file(
        QString::fromStdString(TheRunRecord().outputFilePath[static_cast<std::size_t>(slot)]));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool inRows = false;
    // Handles both LF and CRLF line ends by dropping a trailing carriage return.
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!inRows) {
            // Every line up to and including the column header is skipped; each later non-empty
            // line is a row.
            inRows = line.startsWith("DATE\tTIME\t");
            continue;
        }
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        std::vector<int> values;
        // Fields 0 and 1 are date and time. Empty fields are skipped, so "d\tt\t5\t\t7" gives {5,
        // 7} and a row may hold fewer than sixteen values.
        for (qsizetype i = 2; i < fields.size(); ++i) {
            if (!fields[i].isEmpty())
                values.push_back(fields[i].toInt());
        }
        rows.push_back(values);
    }
    return rows;
}

void SetRunSettings(int recordMode, int recordInterval, int recordCount)
{
    RunState& run = TheRunState();
    // Every other field starts from its default; the three settings are narrowed to 16 bits.
    run = RunState{};
    run.recordMode = static_cast<std::uint16_t>(recordMode);
    run.recordInterval = static_cast<std::uint16_t>(recordInterval);
    run.recordCount = static_cast<std::uint16_t>(recordCount);
}

bool RunCycle(const std::function<bool()>& watch, int deadlineMs)
{
    // The deadline counts from the call, not from the cycle's start.
    const QDeadlineTimer deadline(deadlineMs);
    bool inTime = true;
    QTimer watcher;
    watcher.setInterval(10);
    // RunCycle runs no loop of its own, so the timer fires only while the cycle processes events.
    // The lambda holds locals by reference, which stays valid because the timer is stopped before
    // return.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        RunState& run = TheRunState();
        if (run.runFlag != 1)
            return;
        const bool late = deadline.hasExpired();
        // Once late, watch is no longer called; clearing runFlag and pauseFlag is what makes the
        // cycle return.
        if (late || watch()) {
            // Once the deadline has ended the run, inTime stays false.
            inTime = inTime && !late;
            run.pauseFlag = 0;
            run.runFlag = 0;
        }
    });
    watcher.start();
    if (TheRunState().recordMode == kRecordModeStream)
        RunStreamCycle(WindowSession());
    else
        RunPollingCycle(WindowSession());
    watcher.stop();
    return inTime;
}

void AcquisitionCycleTest::TearDown()
{
    // The links are reset before the panels are discarded.
    ResetLinks();
    PanelSetFixture::TearDown();
}

bool AcquisitionCycleTest::FailureShown(int slot)
{
    int onDisplay = -1;
    int onSummary = -1;
    const auto index = static_cast<std::size_t>(slot);
    GetCtrlAttribute(panels().sensorDisplay[index], PAGEPC4_FAILURE, ATTR_VISIBLE, onDisplay);
    GetCtrlAttribute(panels().sensorSummary[index], PAGEPC8_FAILURE, ATTR_VISIBLE, onSummary);
    // A mismatch fails the test, but the display page's value is still returned.
    EXPECT_EQ(onDisplay, onSummary) << "slot " << slot;
    return onDisplay == 1;
}
