// Topics and payloads of published messages, and the publishing settings
// file (owner-only, password kept, URLs with credentials refused).
#include "publish/message_format.h"
#include "publish/publish_settings.h"
#include "publish/topic_mapping.h"
#include "support/test_files.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every name gives a topic level that libmosquitto and brokers take: valid
// UTF-8 without control characters or non-characters, no wildcard, no level
// separator, no leading $, never empty, never the station's own levels.
TEST(TopicMapping, anyNameBecomesOneValidTopicLevel)
{
    const struct {
        std::string name, level;
    } cases[] = {
        {"Pump 2", "Pump 2"},
        {"a/b", "a_b"},
        {"temp+", "temp_"},
        {"#", "_"},
        {"", "_"},
        {"tab\there", "tab_here"},
        {std::string("nul\0x", 5), "nul_x"},
        {"Gr\xc3\xbc\xc3\x9f", "Gr\xc3\xbc\xc3\x9f"},
        {"bad\xff", "bad_"},
        {"nel\xc2\x85", "nel_"},             // U+0085, a C1 control
        {"nonchar\xef\xbf\xbf", "nonchar_"}, // U+FFFF
        {"\xef\xb7\x90", "_"},               // U+FDD0
        {"overlong\xc0\xaf", "overlong__"},
        {"surrogate\xed\xa0\x80", "surrogate___"},
        {"$SYS", "_SYS"},
        {"a$", "a$"},
        {"\xf0\x9f\x8c\xa1", "\xf0\x9f\x8c\xa1"}, // U+1F321, four bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(TopicLevel(c.name), c.level) << c.name;

    EXPECT_EQ(SensorTopic("plant/a", "line/1", "Pump 2", 2), "plant/a/line_1/Pump 2");
    EXPECT_EQ(StationTopic("", "$x", "events"), "_x/events");
    for (const char* own : {"state", "events", "meta"})
        EXPECT_EQ(SensorTopicLevel(own, 1), std::string(own) + "_");
    EXPECT_EQ(SensorTopicLevel("State", 1), "State");
    EXPECT_EQ(SensorTopicLevel("", 3), "_3");
    for (const char* station : {"..", ".", ".hidden"})
        EXPECT_NE(StationFolderName(station)[0], '.') << station;
    EXPECT_EQ(StationFolderName("a/../b"), "a_.._b");
}

TEST(TopicMapping, prefixesAreCheckedWithAClearRefusal)
{
    const struct {
        std::string prefix;
        const char* refusal; // "" when taken
    } cases[] = {
        {"", ""},
        {"plant/a", ""},
        {"plant a/line \xc3\xa4", ""},
        {"$SYS/quarvel", "can not begin with $"},
        {"plant/#", "can not hold + or #"},
        {"+", "can not hold + or #"},
        {"/abs/", "empty level"},
        {"a//b", "empty level"},
        {"a/", "empty level"},
        {"tab\there", "control characters"},
        {std::string("a\0b", 3), "NUL"},
        {"bad\xff", "not valid UTF-8"},
        {std::string(1100, 'a'), "longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::string error;
        EXPECT_EQ(CheckTopicPrefix(c.prefix, error), *c.refusal == 0);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST(TopicMapping, twoSensorsOnOneTopicAreNamedInTheRefusal)
{
    std::array<std::string, 9> names{};
    std::array<bool, 9> active{};
    names[1] = "Pump/2";
    names[2] = "Flow";
    names[3] = "Pump_2";
    active[1] = active[2] = active[3] = true;
    const std::string clash = SensorTopicClash(names, active, "plant", "s");
    EXPECT_NE(clash.find("Sensor 1 (Pump/2) and sensor 3 (Pump_2)"), std::string::npos) << clash;
    EXPECT_NE(clash.find("plant/s/Pump_2"), std::string::npos) << clash;
    active[3] = false;
    EXPECT_EQ(SensorTopicClash(names, active, "plant", "s"), "");
    names[3] = "state_";
    names[2] = "state";
    active[3] = true;
    EXPECT_NE(SensorTopicClash(names, active, "plant", "s"), "");
    names.fill("");
    active.fill(true);
    EXPECT_EQ(SensorTopicClash(names, active, "plant", "s"), "") << "unnamed sensors by slot";
}

TEST(MessageFormat, readingPayloadHoldsTheSavedChannelsAsJson)
{
    std::array<std::int16_t, 16> values{};
    values[0] = 17;
    values[2] = -4;
    values[15] = 32767;
    std::array<bool, 16> channels{};
    channels[0] = channels[2] = channels[15] = true;
    const auto time =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1781640608123));
    const std::string payload =
        ReadingPayload("line \"1\"", 2, "Pump\n2", time, 1042, values, channels, "r-1");

    QJsonParseError error;
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(payload), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << payload;
    EXPECT_EQ(o.value("station").toString(), "line \"1\"");
    EXPECT_EQ(o.value("slot").toInt(), 2);
    EXPECT_EQ(o.value("sensor").toString(), "Pump\n2");
    EXPECT_EQ(o.value("seq").toInteger(), 1042);
    const QJsonObject v = o.value("values").toObject();
    EXPECT_EQ(v.keys(), (QStringList{"1", "16", "3"}));
    EXPECT_EQ(v.value("3").toInt(), -4);
    EXPECT_EQ(v.value("16").toInt(), 32767);
    const QString stamp = o.value("time").toString();
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.123([+-]\d\d:\d\d|Z)$)")
                    .match(stamp)
                    .hasMatch())
        << stamp.toStdString();
    EXPECT_EQ(QDateTime::fromString(stamp, Qt::ISODateWithMs).toMSecsSinceEpoch(), 1781640608123);
    EXPECT_EQ(o.value("run").toString(), "r-1");

    // No channel chosen: every channel rather than empty values.
    const QJsonObject all =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadingPayload(
                                    "s", 1, "x", time, 1, values, std::array<bool, 16>{}, "r")))
            .object();
    EXPECT_EQ(all.value("values").toObject().size(), 16);

    // A batch: one message, the readings in order, each with its own seq.
    const std::string batch = BatchPayload("s", 2, "Pump", "r-1",
                                           BatchedReading(time, 7, values, channels) + "," +
                                               BatchedReading(time, 8, values, channels));
    const QJsonObject b = QJsonDocument::fromJson(QByteArray::fromStdString(batch)).object();
    EXPECT_EQ(b.value("sensor").toString(), "Pump");
    EXPECT_EQ(b.value("run").toString(), "r-1");
    const QJsonArray readings = b.value("readings").toArray();
    ASSERT_EQ(readings.size(), 2) << batch;
    EXPECT_EQ(readings[1].toObject().value("seq").toInteger(), 8);
    EXPECT_EQ(readings[0].toObject().value("values").toObject().value("16").toInt(), 32767);
    EXPECT_TRUE(QRegularExpression("^\\d{8}T\\d{6}Z-[0-9a-f]{8}$")
                    .match(QString::fromStdString(NewRunId(std::chrono::system_clock::now())))
                    .hasMatch());
}

TEST(PublishSettingsFile, isOwnerOnlyAndKeepsEveryValue)
{
    TemporaryDirectory dir;
    const std::string path = dir.file("Publishing.cfg");
    PublishSettings s;
    s.enabled = true;
    s.brokerUrl = "mqtts://broker.example:8883";
    s.userName = "station";
    s.password = " secret \"with\" blanks \\ and a backslash ";
    s.caFile = "/etc/ssl/ca.pem";
    s.topicPrefix = "plant/a";
    s.station = "line1";
    s.qos = 2;
    s.queueLimit = 5000;
    std::string error;
    ASSERT_TRUE(SavePublishSettings(path, s, error)) << error;
    EXPECT_EQ(QFile::permissions(QString::fromStdString(path)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    PublishSettings loaded;
    ASSERT_TRUE(LoadPublishSettings(path, loaded, error)) << error;
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.brokerUrl, s.brokerUrl);
    EXPECT_EQ(loaded.password, s.password);
    EXPECT_EQ(loaded.topicPrefix, s.topicPrefix);
    EXPECT_EQ(loaded.qos, 2);
    EXPECT_EQ(loaded.queueLimit, 5000);

    // A copy made readable by others is warned about and left as it is.
    QFile::setPermissions(QString::fromStdString(path),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadOther | QFileDevice::ReadGroup);
    std::string warning;
    ASSERT_TRUE(LoadPublishSettings(path, loaded, error, &warning)) << error;
    EXPECT_NE(warning.find("can be read by other users"), std::string::npos) << warning;
    EXPECT_EQ(QFile::permissions(QString::fromStdString(path)) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::ReadOther | QFileDevice::ReadGroup);

    s.password = "two\nlines";
    EXPECT_FALSE(SavePublishSettings(path, s, error));
}

TEST(PublishSettingsFile, brokerUrlsAreCheckedAndNeverCarryCredentials)
{
    const struct {
        const char* url;
        const char* refusal; // "" when taken
        bool tls = false;
        const char* host = "";
        int port = 0;
        const char* prefix = "";
    } cases[] = {
        {"mqtt://127.0.0.1:1884/plant/a", "", false, "127.0.0.1", 1884, "plant/a"},
        {"mqtt://broker", "", false, "broker", 1883, ""},
        {"mqtts://broker/", "", true, "broker", 8883, ""},
        {"mqtt://broker:1883/a%2Fb", "", false, "broker", 1883, "a/b"},
        {"mqtt://plantuser:secret@broker:1883", "user name or password (mqtt://***@broker:1883)"},
        {"mqtt://plantuser@broker:1883/x", "mqtt://***@broker:1883/x"},
        {"http://broker", "must read mqtt://"},
        {"broker:1883", "must read mqtt://"},
        {"mqtt://broker:1883/a?b=1", "query"},
        {"mqtt://broker:1883/a#frag", "fragment"},
        {"mqtt://broker:0/a", "port must be 1 to 65535"},
        {"mqtt://broker:1883/a%00b", "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BrokerAddress a;
        std::string error;
        ASSERT_EQ(ParseBrokerUrl(c.url, a, error), *c.refusal == 0) << error;
        if (*c.refusal != 0) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(error.find("secret"), std::string::npos) << "the password is never repeated";
            EXPECT_EQ(error.find("plantuser"), std::string::npos) << "nor the user name";
            continue;
        }
        EXPECT_EQ(a.tls, c.tls);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.prefix, c.prefix);
    }
    PublishSettings s;
    s.topicPrefix = "plant/#";
    std::string error;
    EXPECT_FALSE(CheckPublishSettings(s, error));
}

// Flags are 0 or 1: "Enabled = 2" is a mistake to point out, not "off".
TEST(PublishSettingsFile, aFlagOtherThanZeroOrOneIsRefused)
{
    TemporaryDirectory dir;
    const std::string path = dir.file("Publishing.cfg");
    for (const char* line : {"Enabled = 2", "Batching = -1", "QoS = x"}) {
        SCOPED_TRACE(line);
        WriteFileBytes(path, std::string("[PUBLISHING]\n") + line + "\n");
        PublishSettings s;
        std::string error;
        EXPECT_FALSE(LoadPublishSettings(path, s, error));
        EXPECT_NE(error.find(std::string(line).substr(0, std::string(line).find(' '))),
                  std::string::npos)
            << error;
    }
}

} // namespace
