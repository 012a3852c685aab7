// The real quarvel-recorder against the sensor simulator over loopback TCP and
// pseudo-terminals, run without any display: counted runs, a stream ended by
// SIGTERM, a restart that continues its files, refusals with their messages
// and exit codes, and a sensor that is tried again until it answers.
#include "recorder/exit_codes.h"
#include "recorder/recorder_process.h"
#include "support/sensor_sim.h"
#include "support/station_record.h"
#include "support/test_files.h"

#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSerialComPort = 42;

class RecorderProcessTest : public ::testing::Test {
protected:
    RecorderProcessTest()
    {
        record_ = StationRecord(out_.path());
        OutputFileSettings& o = record_.output;
        o.dataSave[0] = o.dataSave[2] = o.dataSave[15] = 1;
        record_.recordMode = {0, 1, 2};
    }

    SensorSettings& sensor(int slot) { return record_.sensors[std::size_t(slot - 1)]; }
    void useTcp(int slot, quint16 port)
    {
        SensorSettings& s = sensor(slot);
        s.enable = 1;
        s.protocol = 1;
        s.ipAddress = "127.0.0.1";
        s.portNumber = std::to_string(port);
    }
    void useSerial(int slot, const QString& pty)
    {
        WriteComPorts(config_.path(), kSerialComPort, pty);
        SensorSettings& s = sensor(slot);
        s.enable = 1;
        s.protocol = 0;
        s.comPort = kSerialComPort;
        s.baudRateIndex = 4;
    }
    QString configPath()
    {
        const std::string path = config_.file("station.cfg");
        EXPECT_EQ(SaveConfigRecordToFile(record_, path), 0);
        return QString::fromStdString(path);
    }
    std::string outFile(const std::string& name) const { return out_.file(name); }
    void recordLateSensor(std::uint16_t mode);

    TemporaryDirectory config_;
    TemporaryDirectory out_;
    ConfigRecord record_;
};

// Record mode 0 ends after its count with exit code 0; a restart finds the
// header it would write and appends, so the file holds one header and the
// rows of both runs. Over TCP and a pseudo-terminal.
TEST_F(RecorderProcessTest, countedRunEndsByItselfAndARestartContinuesItsFiles)
{
    SensorSim sim({"--signal", "counter", "--tcp", "0", "--serial", "--baud", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    useSerial(2, sim.ptyPath(2));
    sensor(2).name = "Pump 2";
    const QString config = configPath();

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RecorderProcess recorder({config});
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
        EXPECT_TRUE(EveryLineHasATimestamp(recorder.errors()));
        EXPECT_NE(
            recorder.errors().find(run == 1 ? "Created output file" : "Continuing output file"),
            std::string::npos)
            << recorder.errors();
        for (const std::string name : {"_Sensor 1.dat", "_Pump 2.dat"}) {
            const OutputFileParts parts = SplitOutputFile(ReadFileBytes(outFile(name)));
            EXPECT_TRUE(parts.wellFormed) << name;
            EXPECT_EQ(parts.rows.size(), std::size_t(2 * run)) << name;
            EXPECT_EQ(parts.header.find("DATE", parts.header.find("DATE") + 1), std::string::npos)
                << name << ": one header only";
        }
    }
}

// A file continued after a crash keeps every whole row: only what follows the
// last one is cut, however long it is (a torn row, the zero bytes of blocks
// the system had not written yet), and the event says what was cut.
TEST_F(RecorderProcessTest, aContinuedFileLosesOnlyWhatFollowsItsLastWholeRow)
{
    SensorSim sim({"--signal", "counter", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    const QString config = configPath();
    const std::string file = outFile("_Sensor 1.dat");
    {
        RecorderProcess first({config});
        ASSERT_TRUE(first.finish());
        ASSERT_EQ(first.exitCode(), kExitDone) << first.errors();
    }
    const std::string whole = ReadFileBytes(file); // the header and two rows
    ASSERT_EQ(SplitOutputFile(whole).rows.size(), 2u);

    struct Case {
        const char* name;
        std::string tail;
        std::string told;
    };
    const Case cases[] = {
        {"zero bytes after the last row", std::string(5000, '\0'),
         "held 5000 zero bytes after its last whole row"},
        {"a torn row longer than the chunks read", "03-12-2026\t" + std::string(70000, '7'),
         "was torn (70011 bytes without a line end)"},
        {"a torn row followed by zero bytes", "03-12-20" + std::string(4096, '\0'),
         "was torn (4104 bytes without a line end)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(file, whole + c.tail);
        RecorderProcess recorder({config});
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
        EXPECT_NE(recorder.errors().find(c.told), std::string::npos) << recorder.errors();
        const std::string bytes = ReadFileBytes(file);
        EXPECT_EQ(bytes.substr(0, whole.size()), whole);
        const OutputFileParts parts = SplitOutputFile(bytes);
        EXPECT_TRUE(parts.wellFormed);
        EXPECT_EQ(parts.rows.size(), 4u);
    }
}

// The output file is rotated under the run (renamed, as logrotate does): the
// rows go on in a new file at the path, which begins with the header, the
// rename is an event, and the next start continues that file.
TEST_F(RecorderProcessTest, aFileRotatedUnderTheRunIsBegunAgainAndContinuedAtTheNextStart)
{
    SensorSim sim({"--signal", "counter", "--rate", "50", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    record_.recordMode = {2, 1, 0};
    const QString config = configPath();
    const std::string file = outFile("_Sensor 1.dat");
    const auto waitForRows = [&](const std::string& path, std::size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (SplitOutputFile(ReadFileBytes(path)).rows.size() < count && !clock.hasExpired(10000))
            QThread::msleep(20);
        return SplitOutputFile(ReadFileBytes(path)).rows.size() >= count;
    };

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RecorderProcess recorder({config});
        ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
        const std::size_t before = SplitOutputFile(ReadFileBytes(file)).rows.size();
        EXPECT_TRUE(waitForRows(file, before + 5)) << recorder.errors();
        if (run == 1) {
            ASSERT_TRUE(
                QFile::rename(QString::fromStdString(file), QString::fromStdString(file + ".1")));
            EXPECT_TRUE(waitForRows(file, 5)) << recorder.errors();
            EXPECT_TRUE(recorder.waitForError("Sensor 1 (Sensor 1): output file replaced: " + file +
                                              " was renamed or removed"))
                << recorder.errors();
        }
        recorder.terminate();
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
        EXPECT_NE(
            recorder.errors().find(run == 1 ? "Created output file" : "Continuing output file"),
            std::string::npos)
            << recorder.errors();
    }
    const OutputFileParts rotated = SplitOutputFile(ReadFileBytes(file + ".1"));
    const OutputFileParts current = SplitOutputFile(ReadFileBytes(file));
    EXPECT_TRUE(rotated.wellFormed);
    EXPECT_TRUE(current.wellFormed);
    EXPECT_EQ(current.header, rotated.header);
    EXPECT_GE(current.rows.size(), 10u);
}

// SIGTERM in the middle of a stream: exit code 0, every row whole, and the
// sensors were told to stop streaming (the serial sensor, whose link outlives
// the recorder, sends no more frames).
TEST_F(RecorderProcessTest, sigtermEndsAStreamCleanly)
{
    SensorSim sim({"--signal", "ramp", "--rate", "400", "--tcp", "0", "--serial", "--baud", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    useSerial(2, sim.ptyPath(2));
    record_.output.dataSave.fill(1);
    record_.recordMode = {2, 1, 0};
    RecorderProcess recorder({configPath()});
    ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();

    const auto rows = [&](const std::string& name) {
        return SplitOutputFile(ReadFileBytes(outFile(name))).rows.size();
    };
    QElapsedTimer clock;
    clock.start();
    while ((rows("_Sensor 1.dat") < 200 || rows("_Sensor 2.dat") < 200) && !clock.hasExpired(20000))
        QThread::msleep(20);
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    EXPECT_NE(recorder.errors().find("Recording stopped"), std::string::npos);

    for (const std::string name : {"_Sensor 1.dat", "_Sensor 2.dat"}) {
        const OutputFileParts parts = SplitOutputFile(ReadFileBytes(outFile(name)));
        EXPECT_TRUE(parts.wellFormed) << name;
        EXPECT_GE(parts.rows.size(), 200u) << name;
        for (const std::string& row : parts.rows)
            ASSERT_EQ(std::count(row.begin(), row.end(), '\t'), 16) << name << ": " << row;
    }
    const long long framesAtExit = sim.counts()[2].frames;
    QThread::msleep(300);
    EXPECT_EQ(sim.counts()[2].frames, framesAtExit) << "the serial sensor still streams";
}

// Refusals before any row: each with its message and exit code, and no
// output file touched.
TEST_F(RecorderProcessTest, refusedStartsTellWhyAndExitWithTheirCode)
{
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    record_.parameters[6] = {1, "Batch"}; // parameter 7, asked at the start
    const QString config = configPath();
    const std::string foreign = "\tsomething else\r\n";
    WriteFileBytes(outFile("_Sensor 1.dat"), foreign);

    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing parameter",
         {config},
         kExitParameter,
         "Parameter 7 (Batch) needs a value: give it with --param 7=VALUE"},
        {"forbidden sign",
         {config, "--param", "7=a/b"},
         kExitParameter,
         "Don't use the signs / \\ : . * ? \" < > | for Parameter 7"},
        {"foreign output file",
         {config, "--param=7=42"},
         kExitOutputRefused,
         "does not begin with the header of this run: " + outFile("_Sensor 1.dat")},
        {"unreadable configuration",
         {config + ".missing"},
         kExitConfiguration,
         "Can not read the configuration file"},
        {"unknown option", {config, "--frobnicate"}, kExitUsage, "unknown option --frobnicate"},
        {"parameter from the file",
         {config, "--param", "3=x"},
         kExitUsage,
         "only parameters 6 to 10 are answered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecorderProcess recorder(c.arguments);
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), c.exitCode) << recorder.errors();
        EXPECT_NE(recorder.errors().find(c.message), std::string::npos) << recorder.errors();
        EXPECT_EQ(ReadFileBytes(outFile("_Sensor 1.dat")), foreign);
    }

    // --replace overwrites the foreign file with this run's header and rows.
    RecorderProcess replacing({config, "--param", "7=42", "--replace"});
    ASSERT_TRUE(replacing.finish());
    EXPECT_EQ(replacing.exitCode(), kExitDone) << replacing.errors();
    const OutputFileParts parts = SplitOutputFile(ReadFileBytes(outFile("_Sensor 1.dat")));
    EXPECT_NE(parts.header.find("Parameter 7:\tBatch = 42\r\n"), std::string::npos);
    EXPECT_EQ(parts.rows.size(), 2u);
}

// A sensor that never answers: with --require-all the start ends with the
// window's texts and exit code 5; without it the run goes on without it,
// records the other sensor and keeps trying it.
TEST_F(RecorderProcessTest, aSensorThatNeverAnswers)
{
    SensorSim sim({"--tcp", "0", "--tcp", "0", "--fault", "silence"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    useTcp(2, sim.tcpPort(2));
    sensor(2).name = "Mixer";
    record_.recordMode = {0, 1, 3};
    const QString config = configPath();

    {
        RecorderProcess recorder({config, "--require-all"});
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitSensor);
        EXPECT_NE(recorder.errors().find("Can not establish connection to Sensor: Mixer Please "
                                         "check connection or disable sensor."),
                  std::string::npos)
            << recorder.errors();
        EXPECT_NE(recorder.errors().find("Recording aborted."), std::string::npos);
        EXPECT_EQ(ReadFileBytes(outFile("_Sensor 1.dat")), "<missing>");
    }
    RecorderProcess recorder({config});
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    EXPECT_NE(recorder.errors().find("Sensor 2 (Mixer) left out; trying again"), std::string::npos);
    EXPECT_NE(recorder.errors().find("Sensor 2: no answer; next try in 2 s"), std::string::npos)
        << recorder.errors();
    EXPECT_EQ(SplitOutputFile(ReadFileBytes(outFile("_Sensor 1.dat"))).rows.size(), 3u);
    EXPECT_EQ(SplitOutputFile(ReadFileBytes(outFile("_Mixer.dat"))).rows.size(), 0u);
}

// A sensor that is not there at the start (nobody listens on its port) is
// tried again and, once it answers, recorded from then on: polled, or with its
// stream started.
TEST_F(RecorderProcessTest, aSensorThatComesLaterIsRecordedOnceItAnswers)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE("record mode " + std::to_string(mode));
        recordLateSensor(static_cast<std::uint16_t>(mode));
    }
}

void RecorderProcessTest::recordLateSensor(std::uint16_t mode)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    useTcp(1, port);
    record_.recordMode = {mode, 1, 0};
    QFile::remove(QString::fromStdString(outFile("_Sensor 1.dat")));
    RecorderProcess recorder({configPath()});
    ASSERT_TRUE(recorder.waitForError("next try in")) << recorder.errors();

    SensorSim sim({"--tcp", QString::number(port), "--rate", "50"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    ASSERT_TRUE(recorder.waitForError("Sensor 1 (Sensor 1): connected", 40000))
        << recorder.errors();
    QElapsedTimer clock;
    clock.start();
    while (SplitOutputFile(ReadFileBytes(outFile("_Sensor 1.dat"))).rows.size() < 2 &&
           !clock.hasExpired(10000))
        QThread::msleep(50);
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    const OutputFileParts parts = SplitOutputFile(ReadFileBytes(outFile("_Sensor 1.dat")));
    EXPECT_TRUE(parts.wellFormed);
    EXPECT_GE(parts.rows.size(), 2u);
}

// A serial sensor named by a stable link (as /dev/serial/by-id/... names an
// adapter) whose device goes away under the run and comes back: reported
// lost, tried again, and recorded again once the device is back.
TEST_F(RecorderProcessTest, aSerialDeviceThatComesBackIsFoundByItsStableName)
{
    const QString stable = QString::fromStdString(config_.file("usb-adapter-if00-port0"));
    const QStringList arguments = {"--serial", "--link", stable, "--baud", "0"};
    auto sim = std::make_unique<SensorSim>(arguments);
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    useSerial(1, stable);
    record_.recordMode = {1, 1, 0};
    RecorderProcess recorder({configPath()});
    const auto rows = [&] {
        return SplitOutputFile(ReadFileBytes(outFile("_Sensor 1.dat"))).rows.size();
    };
    const auto waitForRows = [&](std::size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (rows() < count && !clock.hasExpired(20000))
            QThread::msleep(50);
        return rows() >= count;
    };
    ASSERT_TRUE(waitForRows(1)) << recorder.errors();

    sim.reset(); // the adapter is pulled: its device and its link are gone
    ASSERT_TRUE(recorder.waitForError("Sensor 1 (Sensor 1): link lost: Sensor is Disconnected"))
        << recorder.errors();
    ASSERT_TRUE(recorder.waitForError("Sensor 1: no answer; next try in")) << recorder.errors();
    const std::size_t before = rows();

    sim = std::make_unique<SensorSim>(arguments);
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    EXPECT_TRUE(waitForRows(before + 2)) << recorder.errors();
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    EXPECT_TRUE(SplitOutputFile(ReadFileBytes(outFile("_Sensor 1.dat"))).wellFormed);
}

// SIGHUP reopens the event file: after a rotation the new file gets the events.
TEST_F(RecorderProcessTest, sighupReopensTheEventFile)
{
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    record_.recordMode = {1, 1, 0}; // runs until stopped
    const std::string events = config_.file("events.log");
    RecorderProcess recorder({configPath(), "--events", QString::fromStdString(events)});
    ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
    ASSERT_TRUE(
        QFile::rename(QString::fromStdString(events), QString::fromStdString(events + ".1")));
    ASSERT_EQ(::kill(static_cast<pid_t>(recorder.pid()), SIGHUP), 0);
    ASSERT_TRUE(recorder.waitForError("Event file reopened")) << recorder.errors();
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone);
    EXPECT_NE(ReadFileBytes(events + ".1").find("Recording started"), std::string::npos);
    EXPECT_NE(ReadFileBytes(events).find("Recording stopped"), std::string::npos);
}

// A file that is not a configuration, or one that records nothing, is
// refused with the reason and exit code 3 before anything starts; a FIFO in
// its place is not waited on.
TEST_F(RecorderProcessTest, aFileThatIsNotAConfigurationIsRefused)
{
    const std::string garbage = config_.file("garbage.cfg");
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFileBytes(garbage, bytes);
    const std::string panelSettings = config_.file("PanelSettings.cfg");
    WriteFileBytes(panelSettings, "[GENERAL INFO]\r\nFILE TYPE: = \"Panel Settings\"\r\n"
                                  "[Sensor 1]\r\nSensor Enable = 1\r\n");
    const QString noSensor = configPath(); // every sensor off
    const std::string fifo = config_.file("fifo.cfg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {garbage, "is not a configuration file"},
        {panelSettings, "is not a configuration file"},
        {noSensor.toStdString(), "enables no sensor"},
        {fifo, "Can not read the configuration file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        RecorderProcess recorder({QString::fromStdString(path)});
        ASSERT_TRUE(recorder.finish(10000)) << recorder.errors();
        EXPECT_EQ(recorder.exitCode(), kExitConfiguration) << recorder.errors();
        EXPECT_NE(recorder.errors().find(reason), std::string::npos) << recorder.errors();
        EXPECT_EQ(recorder.errors().find("Recording started"), std::string::npos);
    }
}

// The publishing settings beside the configuration are read, never changed:
// a copy that others can read is warned about and keeps its mode, and a FIFO
// in its place is refused (exit 9) without waiting on it.
TEST_F(RecorderProcessTest, publishingSettingsAreReadWithoutChangingThem)
{
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    WriteComPorts(config_.path(), kSerialComPort, "/dev/null"); // the folder is the program's
    const QString config = configPath();
    const std::string settings = config_.file("Publishing.cfg");
    WriteFileBytes(settings, "[PUBLISHING]\nEnabled = 0\n");
    ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);

    RecorderProcess recorder({config});
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    EXPECT_NE(recorder.errors().find("can be read by other users"), std::string::npos)
        << recorder.errors();
    struct stat info = {};
    ASSERT_EQ(::stat(settings.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    ASSERT_EQ(::unlink(settings.c_str()), 0);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    RecorderProcess fifo({config});
    ASSERT_TRUE(fifo.finish(10000)) << fifo.errors();
    EXPECT_EQ(fifo.exitCode(), kExitPublishing) << fifo.errors();
    EXPECT_NE(fifo.errors().find("is not a regular file"), std::string::npos) << fifo.errors();
}

TEST(RecorderVersion, recorderAndSimulatorTellTheirVersion)
{
    for (const char* program : {"quarvel-recorder", "quarvel-sensor-sim"}) {
        QProcess process;
        process.start(QStringLiteral(QUARVEL_BIN_DIR "/") + QString::fromLatin1(program),
                      {QStringLiteral("--version")});
        ASSERT_TRUE(process.waitForFinished(10000)) << program;
        EXPECT_EQ(process.exitCode(), 0) << program;
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(QByteArray(program) + ' '))
            << program;
    }
}

// Channels.cfg beside the configuration file: a streaming sensor whose DATA1
// swings above High raises an alarm naming the sensor, the channel, the
// value and the limit, and clears it when the value is back inside by the
// deadband. A damaged file is told once and the run goes on without alarms.
TEST_F(RecorderProcessTest, channelLimitsRaiseAndClearAlarmsInTheEventLog)
{
    SensorSim sim({"--signal", "sine", "--rate", "100", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    sensor(1).name = "Pump";
    record_.recordMode = {2, 1, 0};
    WriteFileBytes(config_.file("Channels.cfg"), "[CHANNELS Pump]\r\n"
                                                 "DATA1 Name = \"Pressure\"\r\n"
                                                 "DATA1 Unit = \"bar\"\r\n"
                                                 "DATA1 Gain = 0.01\r\n"
                                                 "DATA1 High = 9.0 ; alarm above\r\n"
                                                 "DATA1 Deadband = 0.1\r\n");
    {
        RecorderProcess recorder({configPath()});
        ASSERT_TRUE(recorder.waitForError("alarm cleared")) << recorder.errors();
        recorder.terminate();
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
        const QString errors = QString::fromStdString(recorder.errors());
        EXPECT_TRUE(errors.contains(QRegularExpression(
            R"(Sensor 1 \(Pump\): alarm: Pressure 9\.\d\d bar above High 9\.00 bar\n)")))
            << recorder.errors();
        EXPECT_TRUE(errors.contains(QRegularExpression(
            R"(Sensor 1 \(Pump\): alarm cleared: Pressure [0-8]\.\d\d bar back below High )"
            R"(9\.00 bar \(deadband 0\.10\)\n)")))
            << recorder.errors();
        EXPECT_TRUE(EveryLineHasATimestamp(recorder.errors()));
    }

    WriteFileBytes(config_.file("Channels.cfg"), "[CHANNELS Pump]\r\nDATA1 High = 9,0\r\n");
    RecorderProcess recorder({configPath()});
    ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
    QThread::msleep(1500); // more than a period of the sine
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    const std::string& errors = recorder.errors();
    const std::string told =
        "Channel settings not used: Channels.cfg: [CHANNELS Pump] DATA1 High: \"9,0\" is not a "
        "number";
    ASSERT_NE(errors.find(told), std::string::npos) << errors;
    EXPECT_EQ(errors.find(told, errors.find(told) + 1), std::string::npos) << "told once";
    EXPECT_EQ(errors.find("alarm"), std::string::npos) << errors;
}

} // namespace
