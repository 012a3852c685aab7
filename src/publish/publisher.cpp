#include "publish/publisher.h"

#include "core/channels/channel_settings.h"
#include "core/output/run_record.h"
#include "core/runtime/runtime.h"
#include "publish/channel_meta.h"
#include "publish/message_format.h"

#include "publish/mosquitto_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kWindow = 100; // messages sent and not yet acknowledged
constexpr int kKeepAliveSeconds = 30;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr auto kFirstRetry = std::chrono::milliseconds(500);
constexpr auto kLongestRetry = std::chrono::milliseconds(8000);
constexpr int kServiceIntervalMs = 20;
constexpr auto kCatchUpInterval = std::chrono::milliseconds(5);

// The library's functions; a publisher reaches them only once start() found it.
const MosquittoLibrary& Mq()
{
    return *Mosquitto();
}

std::string ErrorText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return Mq().mosquitto_strerror(rc);
}

std::string RefusalText(int rc)
{
    std::string text =
        std::string("the broker refused the connection: ") + Mq().mosquitto_connack_string(rc);
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    if (rc == 4 || rc == 5)
        text += " (check the user name and password)";
    return text;
}

} // namespace

Publisher::Publisher(const RunRecord& run) : run_(run)
{
    timer_.setInterval(kServiceIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { service(); });
}

Publisher::~Publisher()
{
    stop(0);
}

bool Publisher::start(const PublishSettings& settings, std::string& error)
{
    stop(0);
    if (!settings.enabled)
        return true;
    if (!CheckPublishSettings(settings, error) ||
        !ParseBrokerUrl(settings.brokerUrl, address_, error))
        return false;
    if (Mosquitto() == nullptr) {
        error = std::string("the MQTT library ") + kMosquittoLibraryName + " cannot be loaded";
        return false;
    }
    settings_ = settings;
    station_ = StationName(settings);
    const std::string base =
        settings.queueDirectory.empty() ? ProgramFilePath("PublishQueue") : settings.queueDirectory;
    if (!queue_.open(base + "/" + TopicSafe(station_),
                     static_cast<std::size_t>(settings.queueLimit), error))
        return false;
    connected_ = false;
    lastError_.clear();
    reported_.clear();
    backoff_ = kFirstRetry;
    nextAttempt_ = std::chrono::steady_clock::now();
    nextToSend_ = queue_.firstId();
    droppedInEpisode_ = queue_.takeDropped();
    timer_.start();
    if (queue_.size() > 0)
        tell("Publishing: " + std::to_string(queue_.size()) + " queued messages from before");
    return true;
}

void Publisher::stop(int drainMs)
{
    if (!queue_.isOpen())
        return;
    timer_.stop();
    reportDropped();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(drainMs);
    while (std::chrono::steady_clock::now() < deadline && queue_.size() > 0) {
        service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (client_ && connected_) {
        const std::string topic = StationTopic(settings_.topicPrefix, station_, "state");
        Mq().mosquitto_publish(client_, nullptr, topic.c_str(), 7, "offline", 1, true);
        Mq().mosquitto_disconnect(client_);
        for (int i = 0; i < 10 && Mq().mosquitto_want_write(client_); ++i)
            Mq().mosquitto_loop(client_, 10, 1);
    }
    if (client_)
        Mq().mosquitto_destroy(client_);
    client_ = nullptr;
    connected_ = false;
    inFlight_.clear();
    if (queue_.size() > 0)
        tell("Publishing: " + std::to_string(queue_.size()) +
             " messages wait in the queue for the next start");
    queue_.close();
}

PublisherStatus Publisher::status() const
{
    PublisherStatus status;
    status.enabled = queue_.isOpen();
    status.connected = connected_;
    status.queued = queue_.size();
    status.broker = BrokerUrlText(address_);
    status.lastError = lastError_;
    return status;
}

void Publisher::connectNow()
{
    lostReason_.clear();
    tlsError_.clear();
    lost_ = false;
    attemptStarted_ = std::chrono::steady_clock::now();
    client_ = Mq().mosquitto_new(ClientId(settings_).c_str(), true, this);
    if (!client_) {
        dropConnection("the MQTT client could not be made");
        return;
    }
    Mq().mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    Mq().mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int rc) {
        static_cast<Publisher*>(self)->connected(rc);
    });
    Mq().mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int rc) {
        static_cast<Publisher*>(self)->disconnected(rc);
    });
    Mq().mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int mid) {
        static_cast<Publisher*>(self)->acknowledged(mid);
    });
    Mq().mosquitto_log_callback_set(client_,
                                    [](mosquitto*, void* self, int level, const char* text) {
                                        static_cast<Publisher*>(self)->logged(level, text);
                                    });
    Mq().mosquitto_max_inflight_messages_set(client_, static_cast<unsigned int>(kWindow));
    if (!settings_.userName.empty())
        Mq().mosquitto_username_pw_set(client_, settings_.userName.c_str(),
                                       settings_.password.empty() ? nullptr
                                                                  : settings_.password.c_str());
    const std::string stateTopic = StationTopic(settings_.topicPrefix, station_, "state");
    Mq().mosquitto_will_set(client_, stateTopic.c_str(), 7, "offline", 1, true);
    if (address_.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (settings_.caFile.empty()) {
            Mq().mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            rc = Mq().mosquitto_tls_set(client_, nullptr, "/etc/ssl/certs", nullptr, nullptr,
                                        nullptr);
        } else {
            rc = Mq().mosquitto_tls_set(client_, settings_.caFile.c_str(), nullptr, nullptr,
                                        nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            dropConnection("TLS can not be set up: " + ErrorText(rc));
            return;
        }
    }
    const int rc = Mq().mosquitto_connect_async(client_, address_.host.c_str(), address_.port,
                                                kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        dropConnection(tlsError_.empty() ? ErrorText(rc) : "TLS: " + tlsError_);
}

void Publisher::dropConnection(const std::string& reason)
{
    if (client_)
        Mq().mosquitto_destroy(client_);
    client_ = nullptr;
    connected_ = false;
    lost_ = false;
    inFlight_.clear();
    nextToSend_ = queue_.firstId();
    lastError_ = reason;
    nextAttempt_ = std::chrono::steady_clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kLongestRetry);
    reportStatusChange();
}

void Publisher::service()
{
    if (!queue_.isOpen())
        return;
    const auto now = std::chrono::steady_clock::now();
    lastService_ = now;
    if (!client_ && now >= nextAttempt_)
        connectNow();
    if (client_) {
        const int rc = Mq().mosquitto_loop(client_, 0, 1);
        if (rc != MOSQ_ERR_SUCCESS && !lost_) {
            lost_ = true;
            lostReason_ = ErrorText(rc);
        }
        if (!connected_ && !lost_ && now - attemptStarted_ > kConnectTimeout) {
            lost_ = true;
            lostReason_ = "no answer from the broker";
        }
        if (lost_) {
            std::string reason = lostReason_;
            if (!tlsError_.empty() && reason.find("refused") == std::string::npos)
                reason = tlsError_.find("certificate verify failed") != std::string::npos
                             ? "the broker's certificate is not trusted (check the CA file)"
                             : "TLS: " + tlsError_;
            dropConnection(reason.empty() ? std::string("connection lost") : reason);
        } else if (connected_) {
            sendWaiting();
        }
    }
    queue_.saveState(false);
}

void Publisher::sendWaiting()
{
    nextToSend_ = std::max(nextToSend_, queue_.firstId());
    while (inFlight_.size() < kWindow && nextToSend_ < queue_.endId()) {
        const DiskQueue::Entry* entry = queue_.find(nextToSend_);
        int mid = 0;
        const int rc = Mq().mosquitto_publish(client_, &mid, entry->topic.c_str(),
                                              static_cast<int>(entry->payload.size()),
                                              entry->payload.data(), settings_.qos, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            lost_ = true;
            lostReason_ = ErrorText(rc);
            return;
        }
        // QoS 0 is never acknowledged: it is done once handed over.
        if (settings_.qos == 0)
            queue_.acknowledge(nextToSend_);
        else
            inFlight_[mid] = nextToSend_;
        ++nextToSend_;
    }
}

void Publisher::connected(int rc)
{
    if (rc != 0) {
        lost_ = true;
        lostReason_ = RefusalText(rc);
        tlsError_.clear();
        return;
    }
    connected_ = true;
    backoff_ = kFirstRetry;
    lastError_.clear();
    const std::string topic = StationTopic(settings_.topicPrefix, station_, "state");
    Mq().mosquitto_publish(client_, nullptr, topic.c_str(), 6, "online", 1, true);
    nextToSend_ = queue_.firstId();
    publishMeta();
    reportStatusChange();
    reportDropped();
}

void Publisher::disconnected(int rc)
{
    if (!lost_) {
        lost_ = true;
        lostReason_ = rc == 0 ? "disconnected" : "connection lost";
    }
}

void Publisher::acknowledged(int mid)
{
    const auto it = inFlight_.find(mid);
    if (it == inFlight_.end())
        return;
    queue_.acknowledge(it->second);
    inFlight_.erase(it);
}

void Publisher::logged(int level, const char* text)
{
    if (level == MOSQ_LOG_ERR && text && std::strstr(text, "OpenSSL") != nullptr) {
        std::string t = text;
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
        const std::size_t last = t.rfind(':');
        tlsError_ = last == std::string::npos ? t : t.substr(last + 1);
    }
}

void Publisher::tell(const std::string& text)
{
    if (report_)
        report_(text);
}

void Publisher::reportStatusChange()
{
    const std::string key = connected_ ? "connected to " + BrokerUrlText(address_)
                                       : "not connected (" + lastError_ + ")";
    if (key == reported_)
        return;
    reported_ = key;
    tell("Publishing: " + key + ", " + std::to_string(queue_.size()) + " queued");
}

void Publisher::reportDropped()
{
    droppedInEpisode_ += queue_.takeDropped();
    if (droppedInEpisode_ == 0)
        return;
    const std::string text = std::to_string(droppedInEpisode_) +
                             " oldest queued messages were dropped: the queue was full (limit " +
                             std::to_string(settings_.queueLimit) + ")";
    droppedInEpisode_ = 0;
    tell("Publishing: " + text);
    publishEvent("messages dropped", 0, text);
    droppedInEpisode_ += queue_.takeDropped(); // the event itself may push one out
}

void Publisher::enqueue(const std::string& topic, const std::string& payload)
{
    queue_.push(topic, payload);
    if (const std::uint64_t dropped = queue_.takeDropped(); dropped > 0) {
        if (droppedInEpisode_ == 0)
            tell("Publishing: the queue is full (limit " + std::to_string(settings_.queueLimit) +
                 "); the oldest messages are dropped");
        droppedInEpisode_ += dropped;
    }
    if (queue_.writeError() != writeErrorTold_) {
        writeErrorTold_ = queue_.writeError();
        tell(writeErrorTold_.empty()
                 ? "Publishing: the queue file is written again"
                 : "Publishing: " + writeErrorTold_ + "; messages wait in memory only");
    }
}

std::string Publisher::sensorName(int slot) const
{
    if (slot < 1 || slot > 8)
        return {};
    return run_.sensorName[static_cast<std::size_t>(slot)];
}

void Publisher::publishEvent(const std::string& event, int slot, const std::string& text)
{
    if (!queue_.isOpen())
        return;
    enqueue(StationTopic(settings_.topicPrefix, station_, "events"),
            EventPayload(station_, std::chrono::system_clock::now(), event, slot, sensorName(slot),
                         text));
}

void Publisher::takeReading(const Reading& reading)
{
    if (!queue_.isOpen() || reading.slot < 1 || reading.slot > 8)
        return;
    const std::string name = sensorName(reading.slot);
    const std::string topic = StationTopic(settings_.topicPrefix, station_, name);
    std::array<bool, 16> channels{};
    const RunRecord& run = run_;
    for (std::size_t n = 0; n < channels.size(); ++n)
        channels[n] = run.dataSave[n + 1] == 1;
    std::string payload = ReadingPayload(station_, reading.slot, name, reading.time,
                                         queue_.nextSequence(topic), reading.values, channels);
    if (channels_ != nullptr)
        AddEngineeringValues(payload, channels_->sensor(name), reading.values, channels);
    enqueue(topic, payload);
}

void Publisher::takeLinkEvent(const LinkEvent& event)
{
    if (event.slot < 1 || event.slot > 8)
        return;
    bool& lost = sensorLost_[static_cast<std::size_t>(event.slot)];
    if (event.kind == LinkEventKind::Lost && !lost) {
        lost = true;
        publishEvent("sensor lost", event.slot, event.detail);
    } else if (event.kind == LinkEventKind::Connected) {
        publishEvent(lost ? "sensor recovered" : "sensor connected", event.slot, event.detail);
        lost = false;
    }
}

void Publisher::setChannels(const ChannelTable* channels)
{
    channels_ = channels;
    publishMeta();
}

// Retained, like the online state: sent when connected, else at the next connect.
void Publisher::publishMeta()
{
    if (client_ == nullptr || !connected_ || channels_ == nullptr)
        return;
    std::vector<std::string> sent;
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string name = sensorName(slot);
        if (name.empty() || std::find(sent.begin(), sent.end(), name) != sent.end())
            continue;
        sent.push_back(name);
        const std::string topic = ChannelMetaTopic(settings_.topicPrefix, station_, name);
        const std::string payload = ChannelMetaPayload(station_, name, channels_->sensor(name));
        Mq().mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                               payload.data(), 1, true);
    }
}

void Publisher::cycleStarts()
{
    sensorLost_ = {};
    publishMeta(); // the run's sensor names are known now
    publishEvent("run started", 0, {});
}

void Publisher::catchUp(bool final)
{
    if (final)
        publishEvent("run stopped", 0, {});
    // The cycle calls after every reading: the network is served every few
    // milliseconds, which sends the readings of those passes together.
    const auto now = std::chrono::steady_clock::now();
    if (!final && now - lastService_ < kCatchUpInterval)
        return;
    service();
}
