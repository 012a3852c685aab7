// The real quarvel-recorder publishing to a real mosquitto broker: every
// reading arrives in order and equals the output file rows, also when the
// broker is away for 10 s, when the recorder is killed while the broker is
// away, and when the broker refuses the password or its certificate is not
// trusted (the queue keeps the readings until the settings are mended).
#include "mqtt_test_broker.h"
#include "recorder/exit_codes.h"
#include "recorder/recorder_process.h"
#include "support/sensor_sim.h"
#include "support/station_record.h"
#include "support/test_files.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>

namespace {

const char* const kSensorNames[] = {"Sensor 1", "Sensor 2"};

// What one sensor's topic delivered: the rows the output file would hold,
// in sequence order, duplicates (at least once) removed.
struct Delivery {
    std::vector<std::string> rows;
    std::string problem; // a gap or a message out of order
};

Delivery Delivered(const std::vector<MqttMessage>& messages, const std::string& topic)
{
    Delivery d;
    std::map<std::uint64_t, std::string> bySeq;
    std::uint64_t highest = 0;
    for (const MqttMessage& m : messages) {
        if (m.topic != topic)
            continue;
        const QJsonObject message =
            QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
        QJsonArray readings = message.value("readings").toArray(); // a batch
        if (!message.contains("readings"))
            readings.append(message);
        for (const QJsonValue& reading : readings) {
            const QJsonObject o = reading.toObject();
            const auto seq = static_cast<std::uint64_t>(o.value("seq").toInteger());
            std::string row;
            for (const char* channel : {"1", "3", "16"})
                row += std::to_string(o.value("values").toObject().value(channel).toInt()) + "\t";
            if (seq <= highest && bySeq.count(seq) == 0 && d.problem.empty())
                d.problem = "seq " + std::to_string(seq) + " after " + std::to_string(highest);
            if (bySeq.count(seq) != 0 && bySeq[seq] != row && d.problem.empty())
                d.problem = "seq " + std::to_string(seq) + " twice with other values";
            bySeq[seq] = row;
            highest = std::max(highest, seq);
        }
    }
    std::uint64_t expected = 1;
    for (const auto& [seq, row] : bySeq) {
        if (seq != expected && d.problem.empty())
            d.problem = "gap: seq " + std::to_string(seq) + " where " + std::to_string(expected) +
                        " was due";
        expected = seq + 1;
        d.rows.push_back(row);
    }
    return d;
}

class PublishBrokerTest : public ::testing::Test {
protected:
    PublishBrokerTest()
    {
        record_ = StationRecord();
        OutputFileSettings& o = record_.output;
        o.dataSave[0] = o.dataSave[2] = o.dataSave[15] = 1;
        record_.recordMode = {2, 1, 0}; // stream
    }

    void SetUp() override
    {
        ASSERT_TRUE(broker_.plainPort() > 0) << broker_.error();
        ASSERT_TRUE(sim_.isReady()) << sim_.startError().toStdString();
    }

    // The station's folder: configuration, ComPorts.cfg (so that it is the
    // program directory), Publishing.cfg, the queue and the output files.
    QString prepare(const std::string& folder, const std::string& settings)
    {
        const std::string dir = base_.file(folder);
        QDir().mkpath(QString::fromStdString(dir + "/out"));
        WriteComPorts(dir, 99, "/dev/null");
        WriteFileBytes(dir + "/Publishing.cfg",
                       "[PUBLISHING]\nQueueDirectory = \"" + dir + "/queue\"\n" + settings);
        record_.output.directory = dir + "/out";
        for (int slot = 1; slot <= 2; ++slot) {
            SensorSettings& s = record_.sensors[std::size_t(slot - 1)];
            s.enable = 1;
            s.protocol = 1;
            s.ipAddress = "127.0.0.1";
            s.portNumber = std::to_string(sim_.tcpPort(slot));
        }
        const std::string path = dir + "/station.cfg";
        EXPECT_EQ(SaveConfigRecordToFile(record_, path), 0);
        return QString::fromStdString(path);
    }
    QStringList plainArguments(const QString& config, const std::string& station)
    {
        return {config, "--publish",
                QString::fromStdString("mqtt://127.0.0.1:" + std::to_string(broker_.plainPort()) +
                                       "/test"),
                "--station", QString::fromStdString(station)};
    }
    std::vector<std::string> fileRows(const std::string& folder, int slot)
    {
        return SplitOutputFile(
                   ReadFileBytes(base_.file(folder) + "/out/_" + kSensorNames[slot - 1] + ".dat"))
            .rows;
    }
    // Waits until the subscriber holds every row of both output files, then
    // compares them.
    void expectEveryRowDelivered(MqttSubscriber& subscriber, const std::string& folder,
                                 const std::string& station)
    {
        for (int slot = 1; slot <= 2; ++slot) {
            SCOPED_TRACE(kSensorNames[slot - 1]);
            const std::vector<std::string> rows = fileRows(folder, slot);
            ASSERT_GT(rows.size(), 20u);
            const std::string topic = "test/" + station + "/" + kSensorNames[slot - 1];
            subscriber.waitForMessages(
                [&](const std::vector<MqttMessage>& m) {
                    return Delivered(m, topic).rows.size() >= rows.size();
                },
                30000);
            const Delivery d = Delivered(subscriber.messages(), topic);
            EXPECT_EQ(d.problem, "");
            EXPECT_EQ(d.rows.size(), rows.size());
            EXPECT_TRUE(d.rows == rows) << "the messages differ from the output file rows";
        }
    }
    // Waits until the subscriber holds at least count readings of sensor 1.
    void waitForReadings(MqttSubscriber& subscriber, const std::string& station, std::size_t count)
    {
        const std::string topic = "test/" + station + "/Sensor 1";
        EXPECT_TRUE(subscriber.waitForMessages(
            [&](const std::vector<MqttMessage>& m) {
                return std::count_if(m.begin(), m.end(), [&](const MqttMessage& x) {
                           return x.topic == topic;
                       }) >= static_cast<long>(count);
            },
            20000));
    }

    TestBroker broker_;
    SensorSim sim_{{"--signal", "counter", "--rate", "100", "--tcp", "0", "--tcp", "0"}};
    TemporaryDirectory base_;
    ConfigRecord record_;
};

// A stream ended by SIGTERM: every row of both files arrives, in order, with
// the run's start and stop events and the station's retained online state.
TEST_F(PublishBrokerTest, everyReadingArrivesInOrderAndEqualsTheOutputFileRows)
{
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-all");
    ASSERT_TRUE(subscriber.waitSubscribed());
    RecorderProcess recorder(plainArguments(prepare("a", ""), "a"));
    ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
    waitForReadings(subscriber, "a", 150);
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    EXPECT_NE(recorder.errors().find("Publishing: connected to mqtt://127.0.0.1:"),
              std::string::npos)
        << recorder.errors();
    expectEveryRowDelivered(subscriber, "a", "a");

    std::vector<std::string> events, states;
    for (const MqttMessage& m : subscriber.messages()) {
        if (m.topic == "test/a/events")
            events.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(m.payload))
                                 .object()
                                 .value("event")
                                 .toString()
                                 .toStdString());
        if (m.topic == "test/a/state")
            states.push_back(m.payload);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"sensor connected", "sensor connected",
                                                "run started", "run stopped"}));
    EXPECT_EQ(states, (std::vector<std::string>{"online", "offline"}));
    MqttSubscriber late(broker_.plainPort(), "test/a/state", "sub-late");
    EXPECT_TRUE(late.waitForMessages(
        [](const std::vector<MqttMessage>& m) { return !m.empty() && m.back().retained; }, 5000));
}

// Batching on: the readings of a sensor come in few messages, each holding an
// array, and together they equal the output file rows.
TEST_F(PublishBrokerTest, batchedReadingsEqualTheOutputFileRows)
{
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-batch");
    ASSERT_TRUE(subscriber.waitSubscribed());
    RecorderProcess recorder(plainArguments(prepare("batch", "Batching = 1\n"), "batch"));
    ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
    QThread::msleep(2000);
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    expectEveryRowDelivered(subscriber, "batch", "batch");
    const auto m = subscriber.messages();
    const auto batches = std::count_if(
        m.begin(), m.end(), [](const MqttMessage& x) { return x.topic == "test/batch/Sensor 1"; });
    EXPECT_LT(static_cast<std::size_t>(batches), fileRows("batch", 1).size() / 5)
        << "the readings of 100 ms go together";
}

// Channels.cfg beside the configuration: each sensor's meta message is
// retained with its channels' names, units, scaling and limits (a sensor
// without settings: none); readings keep their raw values and add "eng" for
// the channels with a gain; an alarm is an event on the events topic.
TEST_F(PublishBrokerTest, channelMetadataEngineeringValuesAndAlarmsReachTheBroker)
{
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-meta");
    ASSERT_TRUE(subscriber.waitSubscribed());
    const QString config = prepare("m", "");
    WriteFileBytes(base_.file("m") + "/Channels.cfg", "[CHANNELS Sensor 1]\r\n"
                                                      "DATA1 Name = \"Count\"\r\n"
                                                      "DATA1 Unit = \"pcs\"\r\n"
                                                      "DATA1 Gain = 0.5\r\n"
                                                      "DATA1 High = 50\r\n"
                                                      "DATA3 Name = \"Spare\"\r\n");
    RecorderProcess recorder(plainArguments(config, "m"));
    const auto alarmEvent = [](const MqttMessage& x) {
        return x.topic == "test/m/events" &&
               x.payload.find("\"event\":\"alarm\"") != std::string::npos;
    };
    EXPECT_TRUE(subscriber.waitForMessages(
        [&](const std::vector<MqttMessage>& m) {
            return std::any_of(m.begin(), m.end(), alarmEvent);
        },
        20000))
        << recorder.errors();
    waitForReadings(subscriber, "m", 20);
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();

    const auto json = [](const std::string& payload) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
    };
    int readings = 0;
    for (const MqttMessage& m : subscriber.messages()) {
        if (m.topic == "test/m/Sensor 1") {
            const QJsonObject o = json(m.payload);
            const int raw = o.value("values").toObject().value("1").toInt();
            const QJsonObject eng = o.value("eng").toObject();
            EXPECT_EQ(eng.keys(), QStringList{"1"}) << m.payload;
            EXPECT_DOUBLE_EQ(eng.value("1").toDouble(), raw * 0.5) << m.payload;
            EXPECT_EQ(o.value("values").toObject().keys(), (QStringList{"1", "16", "3"}));
            ++readings;
        } else if (m.topic == "test/m/Sensor 2") {
            EXPECT_FALSE(json(m.payload).contains("eng")) << m.payload;
        } else if (alarmEvent(m)) {
            const QJsonObject o = json(m.payload);
            EXPECT_EQ(o.value("sensor").toString(), "Sensor 1");
            EXPECT_TRUE(o.value("text").toString().contains(
                QRegularExpression(R"(^Count \d+\.\d pcs above High 50\.0 pcs$)")))
                << m.payload;
        }
    }
    EXPECT_GT(readings, 0);

    MqttSubscriber late(broker_.plainPort(), "test/m/+/meta", "sub-meta-late");
    ASSERT_TRUE(late.waitForMessages(
        [](const std::vector<MqttMessage>& m) { return m.size() >= 2; }, 5000));
    for (const MqttMessage& m : late.messages()) {
        EXPECT_TRUE(m.retained) << m.topic;
        const QJsonObject o = json(m.payload);
        const QJsonObject channels = o.value("channels").toObject();
        if (m.topic == "test/m/Sensor 1/meta") {
            EXPECT_EQ(o.value("sensor").toString(), "Sensor 1");
            EXPECT_EQ(channels.keys(), (QStringList{"1", "3"})) << m.payload;
            const QJsonObject count = channels.value("1").toObject();
            EXPECT_EQ(count.value("name").toString(), "Count");
            EXPECT_EQ(count.value("unit").toString(), "pcs");
            EXPECT_DOUBLE_EQ(count.value("gain").toDouble(), 0.5);
            EXPECT_DOUBLE_EQ(count.value("offset").toDouble(), 0.0);
            EXPECT_DOUBLE_EQ(count.value("high").toDouble(), 50.0);
            EXPECT_FALSE(count.contains("low"));
            EXPECT_EQ(channels.value("3").toObject().value("name").toString(), "Spare");
        } else {
            EXPECT_EQ(m.topic, "test/m/Sensor 2/meta");
            EXPECT_TRUE(channels.isEmpty()) << m.payload;
        }
    }
}

// The broker stopped for 10 s in the middle of a stream and started again:
// nothing is lost, and the recorder tells both changes as events.
TEST_F(PublishBrokerTest, aBrokerAwayForTenSecondsLosesNothing)
{
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-away");
    ASSERT_TRUE(subscriber.waitSubscribed());
    RecorderProcess recorder(plainArguments(prepare("b", ""), "b"));
    waitForReadings(subscriber, "b", 100);
    broker_.stop();
    QThread::msleep(10000);
    ASSERT_TRUE(broker_.start()) << broker_.error();
    EXPECT_TRUE(recorder.waitForError("Publishing: not connected")) << recorder.errors();
    waitForReadings(subscriber, "b", fileRows("b", 1).size());
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    const std::string& events = recorder.errors();
    EXPECT_NE(events.find("connected to", events.find("Publishing: not connected")),
              std::string::npos)
        << events;
    EXPECT_EQ(events.find("another program"), std::string::npos)
        << "its own state, kept by the broker, is not another program's";
    expectEveryRowDelivered(subscriber, "b", "b");
}

// Killed with SIGKILL while the broker is away: the readings wait on disk,
// and the next start delivers them before its own, in order.
TEST_F(PublishBrokerTest, readingsQueuedByAKilledRecorderAreDeliveredAfterItsRestart)
{
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-killed");
    ASSERT_TRUE(subscriber.waitSubscribed());
    const QString config = prepare("c", "");
    {
        RecorderProcess recorder(plainArguments(config, "c"));
        waitForReadings(subscriber, "c", 50);
        broker_.stop();
        ASSERT_TRUE(recorder.waitForError("Publishing: not connected")) << recorder.errors();
        QThread::msleep(2000);
        // No reading on its way through the sinks at the moment of the kill.
        sim_.control("fault all silence on");
        QThread::msleep(300);
        ::kill(static_cast<pid_t>(recorder.pid()), SIGKILL);
        recorder.finish();
    }
    sim_.control("fault all silence off");
    ASSERT_TRUE(broker_.start()) << broker_.error();
    RecorderProcess again(plainArguments(config, "c"));
    ASSERT_TRUE(again.waitForError("queued messages from before")) << again.errors();
    ASSERT_TRUE(again.waitForError("Recording started")) << again.errors();
    QThread::msleep(1500);
    again.terminate();
    ASSERT_TRUE(again.finish());
    EXPECT_EQ(again.exitCode(), kExitDone) << again.errors();
    expectEveryRowDelivered(subscriber, "c", "c");
}

// A wrong password and an untrusted certificate: each a clear event (the
// password never in it); the readings wait in the queue and arrive once the
// settings are mended.
TEST_F(PublishBrokerTest, aRefusedPasswordOrAnUntrustedCertificateLosesNothing)
{
    const std::string password = broker_.value("PASSWORD");
    const std::string url = "mqtts://127.0.0.1:" + std::to_string(broker_.tlsPort());
    const auto settings = [&](const std::string& ca, const std::string& pw) {
        return "Enabled = 1\nBrokerUrl = \"" + url + "\"\nTopicPrefix = \"test\"\n" +
               "UserName = \"quarvel\"\nPassword = \"" + pw + "\"\nCaFile = \"" + ca + "\"\n";
    };
    const struct {
        const char* station;
        std::string ca, password, event;
    } cases[] = {
        {"pw", broker_.value("CA_FILE"), "wrong-" + password,
         "not authorised (check the user name and password)"},
        {"ca", broker_.value("OTHER_CA_FILE"), password,
         "the broker's certificate is not trusted, or it is not made out to 127.0.0.1 (check the "
         "CA file and the host name)"},
    };
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-refused");
    ASSERT_TRUE(subscriber.waitSubscribed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        record_.recordMode = {2, 1, 0};
        const QString config = prepare(c.station, settings(c.ca, c.password));
        const QStringList arguments = {config, "--station", c.station};
        {
            RecorderProcess refused(arguments);
            ASSERT_TRUE(refused.waitForError("Recording started")) << refused.errors();
            EXPECT_TRUE(refused.waitForError(c.event)) << refused.errors();
            QThread::msleep(2500);
            refused.terminate();
            ASSERT_TRUE(refused.finish(20000));
            EXPECT_EQ(refused.exitCode(), kExitDone) << refused.errors();
            EXPECT_NE(refused.errors().find("messages wait in the queue for the next start"),
                      std::string::npos)
                << refused.errors();
            EXPECT_EQ(refused.errors().find(password), std::string::npos)
                << "the password is never written";
            // One text, however often the connection is tried again.
            const std::string& errors = refused.errors();
            const std::size_t first = errors.find("Publishing: not connected");
            EXPECT_EQ(errors.find("Publishing: not connected", first + 1), std::string::npos)
                << errors;
        }
        // Nothing arrived; after mending the settings, everything does.
        EXPECT_EQ(Delivered(subscriber.messages(), std::string("test/") + c.station + "/Sensor 1")
                      .rows.size(),
                  0u);
        prepare(c.station, settings(broker_.value("CA_FILE"), password));
        RecorderProcess mended(arguments);
        ASSERT_TRUE(mended.waitForError("Recording started")) << mended.errors();
        QThread::msleep(1000);
        mended.terminate();
        ASSERT_TRUE(mended.finish());
        expectEveryRowDelivered(subscriber, c.station, c.station);
    }
}

// A queue bound reached while the broker refuses the station: the oldest
// readings are dropped, the recorder says so at once, and once the broker
// takes messages again an event tells how many; the newest readings arrive.
TEST_F(PublishBrokerTest, aFullQueueDropsTheOldestAndAnEventSaysHowMany)
{
    const std::string url = "mqtts://127.0.0.1:" + std::to_string(broker_.tlsPort());
    const auto settings = [&](const std::string& pw) {
        return "Enabled = 1\nBrokerUrl = \"" + url + "\"\nTopicPrefix = \"test\"\n" +
               "UserName = \"quarvel\"\nPassword = \"" + pw + "\"\nCaFile = \"" +
               broker_.value("CA_FILE") + "\"\nQueueLimit = 40\n";
    };
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-full");
    ASSERT_TRUE(subscriber.waitSubscribed());
    const QStringList arguments = {prepare("full", settings("wrong")), "--station", "full"};
    {
        RecorderProcess refused(arguments);
        EXPECT_TRUE(refused.waitForError("the queue is full (limit 40)")) << refused.errors();
        refused.terminate();
        ASSERT_TRUE(refused.finish(20000));
    }
    prepare("full", settings(broker_.value("PASSWORD")));
    RecorderProcess mended(arguments);
    ASSERT_TRUE(mended.waitForError("oldest queued messages were dropped")) << mended.errors();
    mended.terminate();
    ASSERT_TRUE(mended.finish());
    std::string dropped;
    subscriber.waitForMessages(
        [&](const std::vector<MqttMessage>& m) {
            for (const MqttMessage& x : m)
                if (x.topic == "test/full/events" &&
                    x.payload.find("messages dropped") != std::string::npos)
                    dropped = x.payload;
            return !dropped.empty();
        },
        10000);
    const QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(dropped)).object();
    const QString text = event.value("text").toString();
    EXPECT_TRUE(text.endsWith("oldest queued messages were dropped: the queue was full (limit 40)"))
        << dropped;
    EXPECT_GT(text.section(' ', 0, 0).toInt(), 0) << dropped;
}

// Readings of one run, known by (run, seq), as a subscriber de-duplicates them.
std::set<std::pair<std::string, std::uint64_t>> RunSequences(const std::vector<MqttMessage>& m,
                                                             const std::string& topic)
{
    std::set<std::pair<std::string, std::uint64_t>> seen;
    for (const MqttMessage& x : m) {
        if (x.topic != topic)
            continue;
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray::fromStdString(x.payload)).object();
        seen.insert({o.value("run").toString().toStdString(),
                     static_cast<std::uint64_t>(o.value("seq").toInteger())});
    }
    return seen;
}

// Two recorders started with one station name: each keeps its connection (its
// own client id), the second is told that another program publishes as the
// station, and a subscriber keeping (run, seq) has every row of both.
TEST_F(PublishBrokerTest, aSecondRecorderWithTheSameStationIsToldAndNothingIsMixedUp)
{
    SensorSim other{{"--signal", "counter", "--rate", "100", "--tcp", "0", "--tcp", "0"}};
    ASSERT_TRUE(other.isReady());
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-twins");
    ASSERT_TRUE(subscriber.waitSubscribed());
    const QString first = prepare("twin1", "");
    RecorderProcess one(plainArguments(first, "twin"));
    ASSERT_TRUE(one.waitForError("Publishing: connected to")) << one.errors();
    for (int slot = 1; slot <= 2; ++slot)
        record_.sensors[std::size_t(slot - 1)].portNumber = std::to_string(other.tcpPort(slot));
    const std::string dir = base_.file("twin2");
    QDir().mkpath(QString::fromStdString(dir + "/out"));
    WriteComPorts(dir, 99, "/dev/null");
    WriteFileBytes(dir + "/Publishing.cfg",
                   "[PUBLISHING]\nQueueDirectory = \"" + dir + "/queue\"\n");
    record_.output.directory = dir + "/out";
    ASSERT_EQ(SaveConfigRecordToFile(record_, dir + "/station.cfg"), 0);
    RecorderProcess two(plainArguments(QString::fromStdString(dir + "/station.cfg"), "twin"));
    EXPECT_TRUE(two.waitForError("another program publishes as station \"twin\"")) << two.errors();
    QThread::msleep(3000);
    one.terminate();
    two.terminate();
    ASSERT_TRUE(one.finish());
    ASSERT_TRUE(two.finish());
    const std::size_t rows = fileRows("twin1", 1).size() + fileRows("twin2", 1).size();
    const std::string topic = "test/twin/Sensor 1";
    subscriber.waitForMessages(
        [&](const std::vector<MqttMessage>& m) { return RunSequences(m, topic).size() >= rows; },
        20000);
    EXPECT_EQ(RunSequences(subscriber.messages(), topic).size(), rows);
    EXPECT_EQ(one.errors().find("connection lost"), std::string::npos) << one.errors();
}

// A user name and password in --publish: refused, and neither appears on
// standard error or in the events file.
TEST_F(PublishBrokerTest, credentialsInTheUrlAreRefusedAndNeverShown)
{
    const QString config = prepare("cred", "");
    const std::string events = base_.file("cred") + "/events.log";
    RecorderProcess recorder({config, "--events", QString::fromStdString(events), "--publish",
                              QString::fromStdString("mqtt://plantuser:s3 cr3t@127.0.0.1:" +
                                                     std::to_string(broker_.plainPort()) + "/test"),
                              "--station", "cred"});
    ASSERT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.exitCode(), kExitPublishing) << recorder.errors();
    const std::string logged = ReadFileBytes(events);
    EXPECT_NE(recorder.errors().find("mqtt://***@127.0.0.1"), std::string::npos)
        << recorder.errors();
    for (const std::string& text : {recorder.errors(), logged}) {
        EXPECT_EQ(text.find("cr3t"), std::string::npos) << text;
        EXPECT_EQ(text.find("plantuser"), std::string::npos) << text;
    }
}

// SIGTERM while many messages still wait (a backlog from before that the
// stop's few seconds can not deliver): the retained state ends "offline", and
// the recorder says how many messages stay queued.
TEST_F(PublishBrokerTest, theStateIsOfflineAfterAStopWithMessagesWaiting)
{
    const QString config = prepare("halt", "");
    const std::string queue = base_.file("halt") + "/queue/halt";
    QDir().mkpath(QString::fromStdString(queue));
    std::string backlog;
    for (int n = 1; n <= 300000; ++n)
        backlog += "test/halt/old\t{\"seq\":" + std::to_string(n) + "}\n";
    WriteFileBytes(queue + "/queue-0.log", backlog);
    RecorderProcess recorder(plainArguments(config, "halt"));
    ASSERT_TRUE(recorder.waitForError("Publishing: connected to", 30000)) << recorder.errors();
    recorder.terminate();
    ASSERT_TRUE(recorder.finish(30000));
    EXPECT_NE(recorder.errors().find("messages wait in the queue for the next start"),
              std::string::npos)
        << recorder.errors();
    MqttSubscriber late(broker_.plainPort(), "test/halt/state", "sub-halt");
    EXPECT_TRUE(late.waitForMessages(
        [](const std::vector<MqttMessage>& m) {
            return !m.empty() && m.back().retained && m.back().payload == "offline";
        },
        10000))
        << (late.messages().empty() ? std::string("no state") : late.messages().back().payload);
}

// "Save data to file" off: each sensor still publishes on its own topic with
// its name, its own seq from 1 and every channel; "sensor connected" names it.
TEST_F(PublishBrokerTest, withoutSavingEachSensorPublishesUnderItsOwnName)
{
    record_.output.saveData = 0;
    MqttSubscriber subscriber(broker_.plainPort(), "test/#", "sub-nosave");
    ASSERT_TRUE(subscriber.waitSubscribed());
    RecorderProcess recorder(plainArguments(prepare("nosave", ""), "nosave"));
    waitForReadings(subscriber, "nosave", 50);
    recorder.terminate();
    ASSERT_TRUE(recorder.finish());
    std::map<std::string, std::vector<std::uint64_t>> seqs;
    std::vector<std::string> connected;
    for (const MqttMessage& m : subscriber.messages()) {
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
        if (m.topic == "test/nosave/events" && o.value("event") == "sensor connected")
            connected.push_back(o.value("sensor").toString().toStdString());
        if (o.contains("seq")) {
            EXPECT_EQ("test/nosave/" + o.value("sensor").toString().toStdString(), m.topic);
            EXPECT_EQ(o.value("values").toObject().size(), 16) << m.payload;
            seqs[m.topic].push_back(static_cast<std::uint64_t>(o.value("seq").toInteger()));
        }
    }
    EXPECT_EQ(connected, (std::vector<std::string>{"Sensor 1", "Sensor 2"}));
    ASSERT_EQ(seqs.size(), 2u);
    for (const auto& [topic, list] : seqs) {
        SCOPED_TRACE(topic);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), 1u);
        EXPECT_EQ(list.back(), list.size()) << "one seq per sensor, without gaps";
    }
}

// Bad station, sensor and prefix names: each gives valid topics or a clear
// refusal, and the readings keep coming. A message already queued with a
// topic the library refuses (left by an older program) is set aside, and the
// readings behind it are delivered.
TEST_F(PublishBrokerTest, badNamesGiveValidTopicsOrAClearRefusal)
{
    record_.output.saveData = 0;
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker_.plainPort());
    const struct {
        const char* folder;
        std::string prefix, station, sensor1, sensor2;
        std::string topic1, topic2; // "" : refused
        std::string refusal;
    } cases[] = {
        {"c1", "test", "line\xc2\x85", "a\xef\xbf\xbf", "state", "test/line_/a_",
         "test/line_/state_", ""},
        {"c2", "test", "$x", "P+1", "Q#2", "test/_x/P_1", "test/_x/Q_2", ""},
        {"c3", "test", "s", "a/b", "a_b", "", "", "would publish to the same topic test/s/a_b"},
        {"c4", "te\tst", "s", "A", "B", "", "", "can not hold control characters"},
        {"c5", "$SYS/q", "s", "A", "B", "", "", "can not begin with $"},
    };
    MqttSubscriber subscriber(broker_.plainPort(), "#", "sub-names");
    ASSERT_TRUE(subscriber.waitSubscribed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        record_.sensors[0].name = c.sensor1;
        record_.sensors[1].name = c.sensor2;
        const QString config = prepare(c.folder, "Enabled = 1\nBrokerUrl = \"" + url +
                                                     "\"\nTopicPrefix = \"" + c.prefix + "\"\n");
        if (c.folder == std::string("c1")) {
            // An older program's queue with a message no broker takes.
            const std::string queue = base_.file("c1") + "/queue/line_";
            QDir().mkpath(QString::fromStdString(queue));
            WriteFileBytes(queue + "/queue-0.log",
                           "test/line\xc2\x85/x\t{\"seq\":7}\ntest/old\t{\"seq\":1}\n");
        }
        RecorderProcess recorder({config, "--station", QString::fromStdString(c.station)});
        if (!c.refusal.empty()) {
            ASSERT_TRUE(recorder.finish());
            EXPECT_EQ(recorder.exitCode(), kExitPublishing);
            EXPECT_NE(recorder.errors().find(c.refusal), std::string::npos) << recorder.errors();
            continue;
        }
        ASSERT_TRUE(recorder.waitForError("Recording started")) << recorder.errors();
        for (const std::string& topic : {c.topic1, c.topic2})
            EXPECT_TRUE(subscriber.waitForMessages(
                [&](const std::vector<MqttMessage>& m) {
                    return std::count_if(m.begin(), m.end(), [&](const MqttMessage& x) {
                               return x.topic == topic;
                           }) >= 30;
                },
                15000))
                << topic;
        recorder.terminate();
        ASSERT_TRUE(recorder.finish());
        if (c.folder == std::string("c1")) {
            EXPECT_NE(recorder.errors().find("(seq 7) was refused"), std::string::npos)
                << recorder.errors();
            const auto m = subscriber.messages();
            EXPECT_TRUE(std::any_of(m.begin(), m.end(),
                                    [](const MqttMessage& x) { return x.topic == "test/old"; }));
        }
    }
}

} // namespace
