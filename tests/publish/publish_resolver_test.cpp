// A broker whose name the resolver never answers (resolver_never_answers.cpp,
// preloaded into the real recorder): the recording itself goes on at its own
// pace. A polling run and a stream write as many rows per second as the same
// runs without publishing.
#include "recorder/exit_codes.h"
#include "recorder/recorder_process.h"
#include "support/sensor_sim.h"
#include "support/station_record.h"
#include "support/test_files.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kRunMs = 5000;

class PublishResolverTest : public ::testing::Test {
protected:
    PublishResolverTest()
    {
        record_ = StationRecord();
        record_.output.dataSave[0] = 1;
        for (int slot = 1; slot <= 2; ++slot) {
            SensorSettings& s = record_.sensors[std::size_t(slot - 1)];
            s.enable = 1;
            s.protocol = 1;
            s.ipAddress = "127.0.0.1";
            s.portNumber = std::to_string(sim_.tcpPort(slot));
        }
    }

    // Rows of both sensors written by a run of kRunMs ended by SIGTERM.
    std::size_t rowsOfARun(const std::string& folder, bool publishing)
    {
        const std::string dir = base_.file(folder);
        QDir().mkpath(QString::fromStdString(dir + "/out"));
        WriteComPorts(dir, 99, "/dev/null");
        WriteFileBytes(dir + "/Publishing.cfg",
                       "[PUBLISHING]\nQueueDirectory = \"" + dir + "/queue\"\n");
        record_.output.directory = dir + "/out";
        EXPECT_EQ(SaveConfigRecordToFile(record_, dir + "/station.cfg"), 0);
        QStringList arguments = {QString::fromStdString(dir + "/station.cfg")};
        if (publishing)
            arguments << "--publish"
                      << "mqtt://resolver-never-answers.test:1883/test"
                      << "--station"
                      << "s";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QUARVEL_RESOLVER_SHIM);
        // A sanitized recorder refuses to start when a preloaded library
        // comes ahead of the sanitizer's run-time.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS",
                   (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
        RecorderProcess recorder(arguments, env);
        EXPECT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
        QThread::msleep(kRunMs);
        recorder.terminate();
        EXPECT_TRUE(recorder.finish(60000));
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
        std::size_t rows = 0;
        for (const char* name : {"Sensor 1", "Sensor 2"})
            rows += SplitOutputFile(ReadFileBytes(dir + "/out/_" + name + ".dat")).rows.size();
        return rows;
    }

    SensorSim sim_{{"--signal", "counter", "--rate", "100", "--tcp", "0", "--tcp", "0"}};
    TemporaryDirectory base_;
    ConfigRecord record_;
};

TEST_F(PublishResolverTest, aResolverThatNeverAnswersDoesNotSlowTheRecording)
{
    ASSERT_TRUE(sim_.isReady()) << sim_.startError().toStdString();
    const struct {
        const char* name;
        RecordModeSettings mode;
        std::size_t slack; // rows by which the two runs may differ (the stop's timing)
    } cases[] = {
        {"polling", {1, 1, 0}, 4},
        {"stream", {2, 1, 0}, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record_.recordMode = c.mode;
        const std::size_t without = rowsOfARun(std::string(c.name) + "-off", false);
        const std::size_t with = rowsOfARun(std::string(c.name) + "-on", true);
        EXPECT_GE(without, c.slack) << "the run without publishing recorded too little to compare";
        EXPECT_GE(with + c.slack, without)
            << with << " rows with publishing, " << without << " without";
    }
}

} // namespace
