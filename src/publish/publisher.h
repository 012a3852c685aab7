// The publisher: a reading sink that sends every accepted reading to an MQTT
// broker (message_format.h), with run start and stop and sensor loss and
// recovery on the station's events topic and its online state retained (the
// broker's last will says "offline").
//
// Store and forward: every message is queued on disk first (disk_queue.h) and
// leaves the queue only when the broker has acknowledged it; while the broker
// cannot be reached the messages wait there, also across a restart, and are
// sent in order once it is back. After a lost connection the unacknowledged
// ones are sent again (at least once: a subscriber finds duplicates and gaps
// from the per-sensor sequence numbers).
//
// Everything runs on the program's one thread: the sink never waits; the
// network is served without blocking from catchUp and from a timer while no
// cycle runs.
#pragma once

#include "core/readings/reading_sinks.h"
#include "publish/disk_queue.h"
#include "publish/publish_settings.h"

#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct mosquitto;
struct mosquitto_message;

struct PublisherStatus {
    bool enabled = false;
    bool connected = false;
    std::size_t queued = 0;
    std::string broker;    // the URL without a path, e.g. mqtt://localhost:1883
    std::string lastError; // why the last connection failed or ended; "" while none
};

// "Publishing off", "Publishing: connected to mqtt://h:1883, 0 queued",
// "Publishing: not connected (not authorised ...), 120 queued".
std::string PublisherStatusText(const PublisherStatus& status);

struct RunRecord;
class ChannelTable;

class Publisher final : public ReadingSink {
public:
    // Sensor names and the saved DATA columns come from the run record of
    // the session the publisher is attached to.
    explicit Publisher(const RunRecord& run);
    ~Publisher() override;
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Opens the queue and starts connecting; with publishing off, only closes.
    // False with the reason when the settings or the queue folder cannot be used.
    bool start(const PublishSettings& settings, std::string& error);
    // Tries up to drainMs to deliver what waits, says "offline", disconnects
    // and keeps the rest on disk for the next start.
    void stop(int drainMs);
    bool running() const { return queue_.isOpen(); }

    // Runs the network without waiting: connects, sends, takes acknowledgements.
    void service();

    PublisherStatus status() const;
    // Told (with the status text or an event text) when the connection comes
    // or goes, when the last error changes and when the queue drops messages.
    void setReport(std::function<void(const std::string&)> report) { report_ = std::move(report); }

    // The channel settings (not owned; nullptr: none): readings get "eng", and
    // each sensor's retained meta message is sent now and at every connect.
    void setChannels(const ChannelTable* channels);

    // A station event on the events topic (queued like a reading).
    void publishEvent(const std::string& event, int slot, const std::string& text);

    void takeReading(const Reading& reading) override;
    void takeLinkEvent(const LinkEvent& event) override;
    void cycleStarts() override;
    void catchUp(bool final) override;

    // libmosquitto's callbacks (called inside service()).
    void connected(int rc);
    void disconnected(int rc);
    void acknowledged(int mid);
    void logged(int level, const char* text);

private:
    void connectNow();
    void dropConnection(const std::string& reason);
    void sendWaiting();
    void reportDropped();
    void enqueue(const std::string& topic, const std::string& payload);
    void tell(const std::string& text);
    void reportStatusChange();
    std::string sensorName(int slot) const;
    void publishMeta();

    PublishSettings settings_;
    BrokerAddress address_;
    std::string station_;
    DiskQueue queue_;
    mosquitto* client_ = nullptr;
    bool connected_ = false;
    bool lost_ = false;
    std::string lastError_;
    std::string lostReason_; // why the connection ends, from a callback
    std::string tlsError_;
    std::string writeErrorTold_;
    std::string reported_;
    std::map<int, std::uint64_t> inFlight_; // message id -> queue id
    std::uint64_t nextToSend_ = 0;
    std::chrono::steady_clock::time_point nextAttempt_{};
    std::chrono::steady_clock::time_point attemptStarted_{};
    std::chrono::steady_clock::time_point lastService_{};
    std::chrono::milliseconds backoff_{500};
    std::uint64_t droppedInEpisode_ = 0;
    std::array<bool, 9> sensorLost_{};
    std::function<void(const std::string&)> report_;
    const RunRecord& run_;
    const ChannelTable* channels_ = nullptr;
    QTimer timer_;
};
