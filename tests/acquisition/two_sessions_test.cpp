// Two acquisition sessions recording at once in one program, one on the main
// thread and one on a thread of its own, each with its own simulated sensors,
// sink and output files: each gets exactly its own readings, and its files
// hold exactly what its sink saw. Nothing of one session reaches the other.
#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "acquisition/session.h"
#include "core/runtime/runtime.h"
#include "link/slot_transport.h"
#include "support/collected_readings.h"
#include "support/sensor_sim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int kSlots = 2;
constexpr std::size_t kWantedPerSlot = 300;

// What one session recorded, and what went wrong on its way.
struct Recorded {
    CollectingSink sink;
    std::array<std::string, kSlots + 1> paths;
    std::string error;
};

// A stream recording of the sensors 1 and 2 of the simulator into files in
// the folder, on the calling thread's event loop, until every slot has its
// readings (or 60 s passed).
void RecordStream(const std::array<int, kSlots + 1>& ports, const QString& folder, Recorded& out)
{
    AcquisitionSession session;
    LinkState& links = session.links();
    RunRecord& record = session.record();
    record.saveData = 1;
    record.dataSave.fill(1);
    for (int s = 1; s <= kSlots; ++s) {
        SlotLink& link = session.slot(s);
        link.active = 1;
        link.protocol = kProtocolTcp;
        link.ipAddress = "127.0.0.1";
        link.portNumber = ports[static_cast<std::size_t>(s)];
        links.currentSlot = s;
        TransportOf(links, s)->open(links);
        if (links.lastLinkStatus < 0) {
            out.error = "slot " + std::to_string(s) + ": " + links.linkErrorText;
            return;
        }
        const auto i = static_cast<std::size_t>(s);
        record.sensorName[i] = "Sensor " + std::to_string(s);
        record.outputFilePath[i] = QDir(folder).filePath(QString("s%1.txt").arg(s)).toStdString();
        out.paths[i] = record.outputFilePath[i];
        QFile file(QString::fromStdString(record.outputFilePath[i]));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            !WriteOutputHeader(file, record, record.sensorName[i])) {
            out.error = "cannot write " + record.outputFilePath[i];
            return;
        }
    }
    session.sinks().attach(session.outputFiles());
    session.sinks().attach(out.sink);

    RunState& run = session.run();
    run.recordMode = kRecordModeStream;
    const double startedAt = Timer();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        bool enough = true;
        for (int s = 1; s <= kSlots; ++s)
            enough = enough && out.sink.readings[s].size() >= kWantedPerSlot;
        if (enough || Timer() > startedAt + 60.0)
            run.runFlag = 0;
    });
    watch.start(10);
    RunStreamCycle(session);
    watch.stop();
    CloseAllLinks(session, 1);
}

// Every slot got its readings in sequence, one counter step apart (nothing
// lost, doubled or taken from the other session), and its file holds them.
void ExpectExactly(const Recorded& recorded)
{
    ASSERT_EQ(recorded.error, "");
    for (int s = 1; s <= kSlots; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const auto found = recorded.sink.readings.find(s);
        ASSERT_NE(found, recorded.sink.readings.end());
        const std::vector<Reading>& readings = found->second;
        ASSERT_GE(readings.size(), kWantedPerSlot);
        const auto rows = FileRows(recorded.paths[static_cast<std::size_t>(s)]);
        ASSERT_EQ(rows.size(), readings.size());
        for (std::size_t k = 0; k < readings.size(); ++k) {
            ASSERT_EQ(readings[k].slot, s);
            ASSERT_EQ(readings[k].sequence, k + 1);
            ASSERT_EQ(readings[k].values, rows[k]) << "reading " << k;
            // The counter signal: word i = n + i.
            ASSERT_EQ(static_cast<std::int16_t>(readings[k].values[1] - readings[k].values[0]), 1);
            if (k > 0) {
                ASSERT_EQ(
                    static_cast<std::int16_t>(readings[k].values[0] - readings[k - 1].values[0]), 1)
                    << "reading " << k;
            }
        }
    }
    for (const LinkEvent& event : recorded.sink.events)
        ADD_FAILURE() << "unexpected link event on slot " << event.slot << ": " << event.detail;
}

TEST(TwoSessions, recordAtOnceAndEachGetsExactlyItsOwnRows)
{
    const QStringList sensor = {"--signal", "counter", "--rate", "1000", "--tcp", "0"};
    SensorSim simA(sensor + sensor);
    SensorSim simB(sensor + sensor);
    ASSERT_TRUE(simA.isReady()) << simA.startError().toStdString();
    ASSERT_TRUE(simB.isReady()) << simB.startError().toStdString();
    QTemporaryDir dirA;
    QTemporaryDir dirB;
    ASSERT_TRUE(dirA.isValid() && dirB.isValid());
    const std::array<int, kSlots + 1> portsA{0, simA.tcpPort(1), simA.tcpPort(2)};
    const std::array<int, kSlots + 1> portsB{0, simB.tcpPort(1), simB.tcpPort(2)};

    Recorded a;
    Recorded b;
    const QString folderB = dirB.path();
    std::unique_ptr<QThread> other(
        QThread::create([&portsB, &folderB, &b] { RecordStream(portsB, folderB, b); }));
    other->start();
    RecordStream(portsA, dirA.path(), a);
    ASSERT_TRUE(other->wait(90'000));

    ExpectExactly(a);
    ExpectExactly(b);
    // The other session's files were not touched by this one: each folder
    // holds its own two files only.
    EXPECT_EQ(QDir(dirA.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(dirB.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
