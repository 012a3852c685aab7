// The publisher's settings: their own file, Publishing.cfg, in the program
// directory (never in the configuration file). The file holds the broker
// password, so it is written readable and writable by its owner only (0600),
// and a file found open to others is closed to them when it is read.
#pragma once

#include <string>

struct PublishSettings {
    bool enabled = false;
    std::string brokerUrl = "mqtt://localhost:1883"; // mqtt://HOST[:PORT] or mqtts://HOST[:PORT]
    std::string clientId;                            // empty: "quarvel-" and the station
    std::string userName;
    std::string password; // never shown, never logged
    std::string caFile;   // mqtts: the CA certificates to trust; empty: the system's
    std::string topicPrefix = "quarvel";
    std::string station;        // empty: the host name
    int qos = 1;                // 0, 1 or 2
    int queueLimit = 200000;    // messages waiting on disk; beyond it the oldest are dropped
    std::string queueDirectory; // empty: PublishQueue in the program directory
    bool batching = false;      // the readings of a sensor in a window as one message
    int batchMs = 100;          // the window: at most this long ...
    int batchReadings = 100;    // ... and at most this many readings
};

inline constexpr const char* kPublishSettingsFile = "Publishing.cfg";
// The batch window (ms) and the readings in a batch: each 1 to 10000.
inline constexpr int kBatchSettingLeast = 1;
inline constexpr int kBatchSettingMost = 10000;

// Where the file is read (the program directory's, or the administrator's
// default) and where it is written (the program directory).
std::string PublishSettingsReadPath();
std::string PublishSettingsWritePath();
// Reads the file; a missing file gives the defaults (publishing off). False
// with the reason in error when it cannot be read (also when it is not a
// regular file, or a link to another folder). The file is never changed; when
// others have rights to it, warning (when given) says so.
bool LoadPublishSettings(const std::string& path, PublishSettings& settings, std::string& error,
                         std::string* warning = nullptr);
// Writes the file whole (mode 0600) or leaves the old one; false with the reason.
bool SavePublishSettings(const std::string& path, const PublishSettings& settings,
                         std::string& error);

// A broker address taken apart.
struct BrokerAddress {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string prefix; // the URL's path without its leading '/', if any
};
// mqtt://HOST[:PORT][/PREFIX] or mqtts://...; a user name or password in the
// URL is refused (a command line is visible to every user of the machine), so
// are a query, a fragment and port 0. The error never holds the user info.
bool ParseBrokerUrl(const std::string& url, BrokerAddress& address, std::string& error);
// The URL as messages show it: a user name and password replaced by "***".
std::string MaskedUrl(const std::string& url);
// The URL without a path, as status texts show it.
std::string BrokerUrlText(const BrokerAddress& address);

// Checks what a publisher needs before it starts; false with the reason.
bool CheckPublishSettings(const PublishSettings& settings, std::string& error);
// The station name in force: the setting, or the host name.
std::string StationName(const PublishSettings& settings);
// The client id in force: the setting, or "quarvel-", the station's topic
// level and the random part given (one per publisher run, so that two
// programs with one station name do not take each other's connection).
std::string ClientId(const PublishSettings& settings, const std::string& randomPart);
