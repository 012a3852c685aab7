// The publisher: a reading sink that sends every accepted reading to an MQTT
// broker (message_format.h, topic_mapping.h), with run start and stop and
// sensor loss and recovery on the station's events topic and its online
// state retained (the broker's last will says "offline").
//
// Store and forward: every message is queued on disk first (disk_queue.h) and
// leaves the queue only when the broker has acknowledged it; while the broker
// cannot be reached the messages wait there, also across a restart, and are
// sent in order once it is back. After a lost connection the unacknowledged
// ones are sent again (at least once: a subscriber finds duplicates and gaps
// from the per-sensor sequence numbers within a run id).
//
// The sink only hands readings over (publisher_hand_off.h): formatting, the
// disk queue, name lookup, connect, TLS and sending run on the publisher's
// own thread (publisher_worker.h), so a broker, a network or a resolver that
// does not answer never holds the acquisition. Reports (connection changes,
// queue drops) come back to the owner's thread: from catchUp and a timer.
#pragma once

#include "core/readings/reading_sinks.h"
#include "publish/publish_settings.h"
#include "publish/publisher_worker.h"

#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

    // Opens the queue and starts the publisher's thread; with publishing off,
    // only stops. False with the reason when the settings or the queue folder
    // cannot be used.
    bool start(const PublishSettings& settings, std::string& error);
    // Tries up to drainMs to deliver what waits, says "offline", disconnects
    // and keeps the rest on disk for the next start (and says how many).
    // Waits at most drainMs and two seconds more.
    void stop(int drainMs);
    bool running() const { return worker_ != nullptr; }

    // Passes what the publisher's thread has to tell to the report function.
    void service();

    PublisherStatus status() const;
    // Told (with the status text or an event text) when the connection comes
    // or goes, when the last error changes and when the queue drops messages.
    void setReport(std::function<void(const std::string&)> report) { report_ = std::move(report); }

    // The topic of a sensor's readings in this run (topic_mapping.h).
    std::string sensorTopic(int slot) const;
    // Two active sensors of the run record that would share a topic: the
    // refusal, or "".
    std::string topicClash(const std::array<bool, 9>& active) const;

    // The channel settings (not owned; nullptr: none): readings get "eng", and
    // each sensor's retained meta message is sent now and at every connect.
    void setChannels(const ChannelTable* channels);

    // A station event on the events topic (queued like a reading).
    void publishEvent(const std::string& event, int slot, const std::string& text);

    void takeReading(const Reading& reading) override;
    void takeLinkEvent(const LinkEvent& event) override;
    void cycleStarts() override;
    void catchUp(bool final) override;

private:
    void handNames();
    void put(PublisherItem&& item);

    PublishSettings settings_;
    std::string station_;
    std::shared_ptr<PublisherWorker> worker_;
    std::thread thread_;
    std::array<bool, 9> sensorLost_{};
    bool cycleRunning_ = false;
    std::vector<PublisherItem> beforeCycle_; // sensor connected events, told with their names
    std::function<void(const std::string&)> report_;
    const RunRecord& run_;
    const ChannelTable* channels_ = nullptr;
    QTimer timer_;
};
