// A whole stream recording without a display: the acquisition library alone on
// a QCoreApplication, simulated sensors over loopback TCP and a
// pseudo-terminal, the output file writer and a test sink attached. What the
// sink receives is what the output files hold.
#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "core/ini/ini_store.h"
#include "core/output/run_record.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "link/slot_transport.h"
#include "support/collected_readings.h"
#include "support/sensor_sim.h"
#include "support/test_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int kSlots = 3; // 1 and 3 over TCP, 2 over a pseudo-terminal
constexpr int kSerialComPort = 42;
constexpr std::size_t kWantedPerSlot = 150;

class HeadlessRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAcquisitionState();
        ASSERT_TRUE(dir_.isValid());
        SetProgramDirectory(dir_.path().toStdString());
    }
    void TearDown() override
    {
        TestSession().sinks().detach(sink_);
        TestSession().sinks().detach(TestSession().outputFiles());
        ResetAcquisitionState();
    }

    // The slot's link: TCP to the simulator's port or the COM port that
    // ComPorts.cfg maps to its pseudo-terminal. Opened through its transport.
    void OpenSlot(int slot, SensorSim& sim)
    {
        SlotLink& link = SlotOf(slot);
        link.active = 1;
        if (sim.tcpPort(slot) != 0) {
            link.protocol = kProtocolTcp;
            link.ipAddress = "127.0.0.1";
            link.portNumber = sim.tcpPort(slot);
        } else {
            IniText store = Ini_New(0);
            Ini_PutString(store, "COM PORTS", "COM" + std::to_string(kSerialComPort),
                          sim.ptyPath(slot).toStdString());
            ASSERT_EQ(Ini_WriteToFile(store, ProgramFilePath("ComPorts.cfg")), kIniOk);
            Ini_Dispose(store);
            link.protocol = kProtocolRs232;
            link.comPort = kSerialComPort;
            link.baudRateIndex = 4;
        }
        Links().currentSlot = slot;
        TransportOf(Links(), slot)->open(Links());
        ASSERT_GE(Links().lastLinkStatus, 0) << "slot " << slot << ": " << Links().linkErrorText;
    }

    void PrepareOutputFiles()
    {
        RunRecord& run = TheRunRecord();
        run.saveData = 1;
        run.dataSave.fill(1);
        for (int s = 1; s <= kSlots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            run.sensorName[i] = "Sensor " + std::to_string(s);
            run.outputFilePath[i] =
                QDir(dir_.path()).filePath(QString("s%1.txt").arg(s)).toStdString();
            QFile file(QString::fromStdString(run.outputFilePath[i]));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            ASSERT_TRUE(WriteOutputHeader(file, run.sensorName[i]));
        }
    }

    QTemporaryDir dir_;
    CollectingSink sink_;
    double startedAt_ = 0.0;
};

TEST_F(HeadlessRecording, streamRecordingReachesEverySinkAsTheOutputFilesHoldIt)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    SensorSim sim({"--signal", "counter", "--rate", "200", "--tcp", "0", "--serial", "--baud", "0",
                   "--tcp", "0", "--signal", "ramp"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    for (int s = 1; s <= kSlots; ++s)
        OpenSlot(s, sim);
    PrepareOutputFiles();
    TestSession().sinks().attach(TestSession().outputFiles());
    TestSession().sinks().attach(sink_);

    RunState& run = TheRunState();
    run.recordMode = kRecordModeStream;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        bool enough = true;
        for (int s = 1; s <= kSlots; ++s)
            enough = enough && sink_.readings[s].size() >= kWantedPerSlot;
        if (enough || Timer() > 60.0 + startedAt_)
            run.runFlag = 0;
    });
    startedAt_ = Timer();
    watch.start(10);
    RunStreamCycle(TestSession());
    watch.stop();
    CloseAllLinks(TestSession(), 1);

    EXPECT_EQ(sink_.cycles, 1);
    EXPECT_EQ(sink_.finals, 1);
    for (int s = 1; s <= kSlots; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const std::vector<Reading>& readings = sink_.readings[s];
        ASSERT_GE(readings.size(), kWantedPerSlot);
        const auto rows = FileRows(TheRunRecord().outputFilePath[static_cast<std::size_t>(s)]);
        ASSERT_EQ(rows.size(), readings.size());
        for (std::size_t k = 0; k < readings.size(); ++k) {
            ASSERT_EQ(readings[k].sequence, k + 1);
            ASSERT_EQ(readings[k].values, rows[k]) << "reading " << k;
        }
        EXPECT_EQ(SlotOf(s).sampleCount, static_cast<double>(readings.size()));
    }
    for (const LinkEvent& event : sink_.events)
        ADD_FAILURE() << "unexpected link event on slot " << event.slot << ": " << event.detail;
}

// The run is stopped while frames wait in the links (the cycle was held for
// a while, as a long round of events holds it): every whole frame that had
// arrived is taken before the links close, over TCP and a pseudo-terminal.
// The sensors fall silent before the stop, so that what they sent is known.
TEST_F(HeadlessRecording, aStopTakesEveryFrameThatHadArrived)
{
    SensorSim sim(
        {"--signal", "counter", "--rate", "1000", "--tcp", "0", "--serial", "--baud", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    for (int s = 1; s <= 2; ++s)
        OpenSlot(s, sim);
    PrepareOutputFiles();
    SlotOf(3).active = 0;
    TestSession().sinks().attach(TestSession().outputFiles());
    TestSession().sinks().attach(sink_);

    RunState& run = TheRunState();
    run.recordMode = kRecordModeStream;
    std::map<int, SensorSim::Counts> sent;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool going = sink_.readings[1].size() >= 100 && sink_.readings[2].size() >= 100;
        if (run.runFlag != 1 || (!going && Timer() < 60.0 + startedAt_))
            return;
        EXPECT_TRUE(sim.control("fault all silence/data").startsWith("ok"));
        QThread::msleep(300); // what was sent arrives; nothing takes it meanwhile
        sent = sim.counts();
        run.runFlag = 0;
    });
    startedAt_ = Timer();
    watch.start(10);
    RunStreamCycle(TestSession());
    watch.stop();
    CloseAllLinks(TestSession(), 1);

    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        ASSERT_GT(sent[s].frames, 100);
        const std::vector<Reading>& readings = sink_.readings[s];
        // Every data frame written before the stop: all but the stream start's reply.
        EXPECT_GE(static_cast<long long>(readings.size()), sent[s].frames - 1);
        for (std::size_t k = 1; k < readings.size(); ++k)
            ASSERT_EQ(readings[k].values[0],
                      static_cast<std::int16_t>(readings[k - 1].values[0] + 1))
                << "reading " << k;
        EXPECT_EQ(FileRows(TheRunRecord().outputFilePath[static_cast<std::size_t>(s)]).size(),
                  readings.size());
    }
}

} // namespace
