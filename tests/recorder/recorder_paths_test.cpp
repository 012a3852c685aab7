// Where an installed quarvel-recorder keeps things: a copy of the real binary
// in a PREFIX/bin of its own (no panel resource files beside it, as the
// package installs it) reads its settings from the configuration file's
// folder (or the credentials directory systemd gives), keeps its publishing
// queue under the state directory and its event file, named bare, in the logs
// directory; nothing lands beside the executable.
#include "recorder/exit_codes.h"
#include "recorder/recorder_process.h"
#include "support/sensor_sim.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// The names in a folder, sorted, hidden ones included.
std::string Entries(const std::string& folder)
{
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(' ')
        .toStdString();
}

struct PathCase {
    const char* name;
    bool service;          // STATE_DIRECTORY and LOGS_DIRECTORY set, as systemd sets them
    const char* queueRoot; // where the queue folder of station s1 is expected, under the base
};

TEST(RecorderPathsTest, anInstalledRecorderKeepsNothingBesideItsExecutable)
{
    SensorSim sim({"--signal", "counter", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    // A port where no broker listens: the readings wait in the queue.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }

    const PathCase cases[] = {
        {"under systemd", true, "/service/state/PublishQueue/c1"},
        {"by hand", false, "/home/.local/state/quarvel/PublishQueue/s1"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory base;
        const std::string bin = base.file("usr/bin");
        const std::string etc = base.file("etc/quarvel");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bin)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(etc)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base.file("out"))));
        const QString program = QString::fromStdString(bin + "/quarvel-recorder");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUARVEL_BIN_DIR "/quarvel-recorder"), program));

        ConfigRecord record = DefaultConfigRecord();
        SensorSettings& s = record.sensors[0];
        s.enable = 1;
        s.protocol = 1;
        s.ipAddress = "127.0.0.1";
        s.portNumber = std::to_string(sim.tcpPort(1));
        record.output.saveData = 1;
        record.output.automaticName = 1;
        record.output.manualName = 0;
        record.output.directory = base.file("out");
        record.output.dataSave[0] = 1;
        record.recordMode = {0, 1, 1};
        ASSERT_EQ(SaveConfigRecordToFile(record, etc + "/line1.cfg"), 0);
        // No ComPorts.cfg beside the configuration: its folder holds the
        // settings all the same.
        WriteFileBytes(etc + "/Publishing.cfg", "[PUBLISHING]\nStation = \"s1\"\n");

        std::vector<std::pair<QString, QString>> env = {
            {"HOME", QString::fromStdString(base.file("home"))},
            {"XDG_STATE_HOME", ""},
            {"STATE_DIRECTORY", ""},
            {"LOGS_DIRECTORY", ""},
            {"CREDENTIALS_DIRECTORY", ""},
        };
        QStringList arguments = {
            QString::fromStdString(etc + "/line1.cfg"), "--publish",
            QString::fromStdString("mqtt://127.0.0.1:" + std::to_string(closedPort) + "/test")};
        if (c.service) {
            env.push_back({"STATE_DIRECTORY", QString::fromStdString(base.file("service/state"))});
            env.push_back({"LOGS_DIRECTORY", QString::fromStdString(base.file("service/logs"))});
            env.push_back({"CREDENTIALS_DIRECTORY",
                           QString::fromStdString(base.file("service/credentials"))});
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base.file("service/logs"))));
            // The unit hands over /etc/quarvel/Publishing.cfg as a credential.
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base.file("service/credentials"))));
            WriteFileBytes(base.file("service/credentials/Publishing.cfg"),
                           "[PUBLISHING]\nStation = \"c1\"\n");
            arguments << "--events"
                      << "line1.log";
        }
        RecorderProcess recorder(program, arguments, env);
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();

        EXPECT_TRUE(QDir(QString::fromStdString(base.path() + c.queueRoot)).exists())
            << recorder.errors();
        EXPECT_EQ(Entries(bin), "quarvel-recorder");
        EXPECT_EQ(Entries(etc), "Publishing.cfg line1.cfg");
        if (c.service) {
            EXPECT_NE(ReadFileBytes(base.file("service/logs/line1.log")).find("Recording ended"),
                      std::string::npos);
        }
    }
}

} // namespace
