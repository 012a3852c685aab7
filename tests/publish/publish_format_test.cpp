// Topics and payloads of published messages, and the publishing settings
// file (owner-only, password kept, URLs with credentials refused).
#include "publish/message_format.h"
#include "publish/publish_settings.h"
#include "support/test_files.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(MessageFormat, namesBecomeOneSafeTopicLevel)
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
        {"Gr\xc3\xbc\xc3\x9f", "Gr\xc3\xbc\xc3\x9f"},
        {"bad\xff", "bad\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TopicSafe(c.name), c.level) << c.name;
    EXPECT_EQ(StationTopic("plant/a", "line/1", "Pump 2"), "plant/a/line_1/Pump 2");
    EXPECT_EQ(StationTopic("", "line1", "events"), "line1/events");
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
        ReadingPayload("line \"1\"", 2, "Pump\n2", time, 1042, values, channels);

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
        bool ok;
        bool tls;
        const char* host;
        int port;
        const char* prefix;
    } cases[] = {
        {"mqtt://127.0.0.1:1884/plant/a", true, false, "127.0.0.1", 1884, "plant/a"},
        {"mqtt://broker", true, false, "broker", 1883, ""},
        {"mqtts://broker/", true, true, "broker", 8883, ""},
        {"mqtt://user:pw@broker:1883", false, false, "", 0, ""},
        {"http://broker", false, false, "", 0, ""},
        {"broker:1883", false, false, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BrokerAddress a;
        std::string error;
        ASSERT_EQ(ParseBrokerUrl(c.url, a, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find("pw"), std::string::npos) << "the password is never repeated";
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

} // namespace
