/*
 * Reads and writes the PUBLISHING section of the publisher's settings file, and checks the
 * settings before a publisher starts. Loading first resets everything to defaults and then
 * overlays each key it finds, so a key the file leaves out keeps its default. Saving builds the
 * whole file text in memory and replaces the old file only if every step succeeds. The broker URL
 * checks use MaskedUrl twice: to detect a user name or password, and to keep one out of every
 * error text. StationName and ClientId derive the names in force when their settings are empty.
 */
#include "publish/publish_settings.h"

#include "core/ini/ini_escape.h"
#include "core/ini/ini_store.h"
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"
#include "publish/topic_mapping.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

constexpr const char* kSectionName = "PUBLISHING";
constexpr std::size_t kFileLimit = 64 * 1024;
constexpr int kLongestValue = 4096;

struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string PublishSettingsReadPath()
{
    return ProgramFileReadPath(kPublishSettingsFile);
}

std::string PublishSettingsWritePath()
{
    return ProgramFilePath(kPublishSettingsFile);
}

bool LoadPublishSettings(const std::string& path, PublishSettings& settings, std::string& error,
                         std::string* warning)
{
    // With this reset in place, an absent file returns the defaults, and any key left out of the
    // file keeps its default.
    settings = PublishSettings{};
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return true;
    // Written 0600 by the program; a file that others may read is left as it
    // is (it may be the administrator's, or not a file of ours at all).
    const std::unique_ptr<IniStore, StoreDeleter> store(Ini_New(0));
    bool openToOthers = false;
    // A negative status means the read failed. openToOthers only leads to a warning below; nothing
    // here changes the file.
    const int status = Ini_ReadProgramFile(store.get(), path, kFileLimit, &openToOthers);
    if (status < 0) {
        const std::string problem = IniReadProblem(path, status, kFileLimit);
        error = problem.empty() ? "Can not read the publishing settings " + path
                                : "Publishing settings: " + problem;
        return false;
    }
    if (openToOthers && warning != nullptr)
        *warning = "The publishing settings " + path +
                   " can be read by other users; it may hold a password (chmod 600 " + path + ").";
    // Only a key reported as found overwrites out, so a missing key leaves the default in place.
    const auto text = [&](const char* key, std::string& out) {
        std::string value;
        if (Ini_GetStringIntoBuffer(store.get(), kSectionName, key, value, kLongestValue) ==
            kIniFound)
            out = value;
    };
    // Only kIniInvalidInteger counts as a failure; any other status lets loading go on.
    const auto number = [&](const char* key, int& out) {
        if (Ini_GetInt(store.get(), kSectionName, key, out) != kIniInvalidInteger)
            return true;
        error = std::string("The publishing settings ") + path + ": " + key + " is not a number";
        return false;
    };
    // The two flags pass through ints seeded with their defaults, so they can be range-checked
    // before they become bools.
    int enabled = settings.enabled ? 1 : 0;
    int batching = settings.batching ? 1 : 0;
    // The || chain stops at the first bad key, so error names that key alone.
    if (!number("Enabled", enabled) || !number("QoS", settings.qos) ||
        !number("QueueLimit", settings.queueLimit) || !number("Batching", batching) ||
        !number("BatchMs", settings.batchMs) || !number("BatchReadings", settings.batchReadings))
        return false;
    // For example, Enabled = 2 fails with "Enabled must be 0 or 1, not 2"; only 0 and 1 are
    // accepted.
    for (const auto& [key, value] : {std::pair{"Enabled", enabled}, {"Batching", batching}}) {
        if (value != 0 && value != 1) {
            error = std::string("The publishing settings ") + path + ": " + key +
                    " must be 0 or 1, not " + std::to_string(value);
            return false;
        }
    }
    settings.enabled = enabled == 1;
    settings.batching = batching == 1;
    text("BrokerUrl", settings.brokerUrl);
    text("ClientId", settings.clientId);
    text("UserName", settings.userName);
    text("Password", settings.password);
    text("CaFile", settings.caFile);
    text("TopicPrefix", settings.topicPrefix);
    text("Station", settings.station);
    text("QueueDirectory", settings.queueDirectory);
    return true;
}

bool SavePublishSettings(const std::string& path, const PublishSettings& s, std::string& error)
{
    // Each value becomes one line of the file, so a CR or LF in any text setting is refused before
    // anything is written.
    for (const std::string* value : {&s.brokerUrl, &s.clientId, &s.userName, &s.password, &s.caFile,
                                     &s.topicPrefix, &s.station, &s.queueDirectory}) {
        if (HasLineBreak(*value)) {
            error = "A publishing setting can not hold a line break.";
            return false;
        }
    }
    // Built by appending: GCC 12 at -O3 takes "[" + std::string(...) for a
    // copy that may overlap itself (a false -Wrestrict).
    std::string bytes;
    bytes.append("[").append(kSectionName).append("]\n");
    // Text values are escaped and quoted; the numbers below are written bare.
    const auto put = [&](const char* key, const std::string& value) {
        bytes.append(key).append(" = \"").append(EscapeIniString(value)).append("\"\n");
    };
    const auto putNumber = [&](const char* key, int value) {
        bytes.append(key).append(" = ").append(std::to_string(value)).append("\n");
    };
    putNumber("Enabled", s.enabled ? 1 : 0);
    put("BrokerUrl", s.brokerUrl);
    put("ClientId", s.clientId);
    put("UserName", s.userName);
    put("Password", s.password);
    put("CaFile", s.caFile);
    put("TopicPrefix", s.topicPrefix);
    put("Station", s.station);
    putNumber("QoS", s.qos);
    putNumber("QueueLimit", s.queueLimit);
    put("QueueDirectory", s.queueDirectory);
    putNumber("Batching", s.batching ? 1 : 0);
    putNumber("BatchMs", s.batchMs);
    putNumber("BatchReadings", s.batchReadings);

    // QSaveFile replaces the target only at commit(). On a failed open, mode change, short write
    // or commit, cancelWriting drops the new text and the old file stays.
    QSaveFile file(QString::fromStdString(path));
    // The mode is set before a byte is written: the password is never in a
    // file that others may read, not even for a moment.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        error = "Can not save the publishing settings " + path + ": " +
                file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    return true;
}

std::string MaskedUrl(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    const std::size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start)
        return url;
    return url.substr(0, start) + "***" + url.substr(at);
}

bool ParseBrokerUrl(const std::string& url, BrokerAddress& address, std::string& error)
{
    // The masked text differs from the URL exactly when the URL holds user info, and it is the
    // only form of the URL that the errors below include.
    const std::string shown = MaskedUrl(url);
    if (shown != url) {
        error = "The broker URL can not hold a user name or password (" + shown +
                "); they belong in the publishing settings, which only their owner can read.";
        return false;
    }
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != "mqtt" && scheme != "mqtts") || parsed.host().isEmpty()) {
        error = "The broker URL must read mqtt://HOST:PORT/PREFIX or mqtts://HOST:PORT/PREFIX: " +
                shown;
        return false;
    }
    if (parsed.hasQuery() || parsed.hasFragment()) {
        error = "The broker URL can not hold a query (?) or a fragment (#): " + shown;
        return false;
    }
    address.tls = scheme == "mqtts";
    address.host = parsed.host().toStdString();
    // QUrl::port returns the given default when the URL has no port: 8883 for mqtts and 1883 for
    // mqtt. An explicit port 0 stays 0, and the range check refuses it.
    address.port = parsed.port(address.tls ? 8883 : 1883);
    if (address.port < 1 || address.port > 65535) {
        error = "The broker port must be 1 to 65535: " + shown;
        return false;
    }
    QString path = parsed.path(QUrl::FullyDecoded);
    if (path.startsWith('/'))
        path.remove(0, 1);
    while (path.endsWith('/'))
        path.chop(1);
    address.prefix = path.toStdString();
    if (address.prefix.find('\0') != std::string::npos) {
        error = "The topic prefix can not hold a NUL character (%00): " + shown;
        return false;
    }
    return true;
}

std::string BrokerUrlText(const BrokerAddress& address)
{
    const bool v6 = address.host.find(':') != std::string::npos;
    return std::string(address.tls ? "mqtts://" : "mqtt://") + (v6 ? "[" : "") + address.host +
           (v6 ? "]" : "") + ":" + std::to_string(address.port);
}

bool CheckPublishSettings(const PublishSettings& s, std::string& error)
{
    BrokerAddress address;
    if (!ParseBrokerUrl(s.brokerUrl, address, error))
        return false;
    if (!CheckTopicPrefix(s.topicPrefix, error))
        return false;
    // The window limits are checked only when batching is on, so out-of-range values are allowed
    // while batching is off.
    const auto outside = [](int v) { return v < kBatchSettingLeast || v > kBatchSettingMost; };
    if (s.batching && (outside(s.batchMs) || outside(s.batchReadings))) {
        error = "The batch window must be 1 to 10000 ms and 1 to 10000 readings.";
        return false;
    }
    if (s.qos < 0 || s.qos > 2) {
        error = "The QoS must be 0, 1 or 2.";
        return false;
    }
    if (s.queueLimit < 1) {
        error = "The queue must hold at least one message.";
        return false;
    }
    // The CA file is checked only for mqtts, and only when one is set.
    if (address.tls && !s.caFile.empty() &&
        !QFileInfo(QString::fromStdString(s.caFile)).isReadable()) {
        error = "Can not read the CA file " + s.caFile;
        return false;
    }
    return true;
}

std::string StationName(const PublishSettings& settings)
{
    if (!settings.station.empty())
        return settings.station;
    // When both the setting and the host name are empty, the name is "station".
    const std::string host = QSysInfo::machineHostName().toStdString();
    return host.empty() ? std::string("station") : host;
}

std::string ClientId(const PublishSettings& settings, const std::string& randomPart)
{
    if (!settings.clientId.empty())
        return settings.clientId;
    // The station name is passed through TopicLevel before it is joined with the random part.
    return "quarvel-" + TopicLevel(StationName(settings)) + "-" + randomPart;
}
