/*
 * Runs the publisher's own thread. It takes items from the hand-off, formats them into payloads
 * and stores each in the disk queue. From there it sends them through the mosquitto library,
 * keeping each entry until it is acknowledged (at QoS 0, until it is handed to the library). Each
 * pass of run does its queue work under queueMutex_ (absorbing, applying callback results,
 * flushing batches, sending, saving) and then its network work without that lock (connecting,
 * mosquitto_loop), so giveUp can take the queue while a connect blocks. Library callbacks only
 * record flags and message ids, which applyCallbacks acts on in the next pass. mutex_ guards the
 * status, the reports and the stop request shared with the owner's thread.
 */
#include "publish/publisher_worker.h"

#include "core/runtime/runtime.h"
#include "publish/channel_meta.h"
#include "publish/message_format.h"
#include "publish/mosquitto_library.h"
#include "publish/topic_mapping.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// The library's own in-flight limit is set just above this in connectNow, so this window is what
// limits sends from the queue.
constexpr std::size_t kWindow = 100; // messages sent and not yet acknowledged
constexpr int kKeepAliveSeconds = 30;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// The retry delay after a failed or lost connection doubles from 0.5 s up to 8 s: 0.5, 1, 2, 4, 8,
// 8, and so on.
constexpr auto kFirstRetry = std::chrono::milliseconds(500);
constexpr auto kLongestRetry = std::chrono::milliseconds(8000);
// Bounds each mosquitto_loop call and each idle wait, so new items and a stop request are seen
// within about this time.
constexpr int kLoopWaitMs = 10;
// How long finish waits for the broker to acknowledge the final "offline" state.
constexpr auto kOfflineWait = std::chrono::milliseconds(1000);

const MosquittoLibrary& Mq()
{
    return *Mosquitto();
}

std::string ErrorText(int rc)
{
    // MOSQ_ERR_ERRNO means the cause is in errno, so the text is taken from errno.
    if (rc == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return Mq().mosquitto_strerror(rc);
}

std::string RefusalText(int rc)
{
    std::string text =
        std::string("the broker refused the connection: ") + Mq().mosquitto_connack_string(rc);
    // Trailing full stops are dropped so the text reads well inside the status parentheses.
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    // In MQTT 3.1.1, CONNACK codes 4 and 5 mean a bad user name or password and not authorised.
    if (rc == 4 || rc == 5)
        text += " (check the user name and password)";
    return text;
}

// A publish the library refuses for the message itself: sending it again can
// never succeed.
bool RefusedForContent(int rc)
{
    return rc == MOSQ_ERR_MALFORMED_UTF8 || rc == MOSQ_ERR_PAYLOAD_SIZE ||
           rc == MOSQ_ERR_OVERSIZE_PACKET || rc == MOSQ_ERR_INVAL;
}

// "seq":N of a queued payload, for the log of a message set aside.
std::string SequenceText(const std::string& payload)
{
    // Example: for a payload holding "seq":42, the digits after the 6-character key give "42"; a
    // key followed by no digits gives "".
    const std::size_t at = payload.find("\"seq\":");
    if (at == std::string::npos)
        return "none";
    const std::size_t end = payload.find_first_not_of("0123456789", at + 6);
    return payload.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
}

} // namespace

PublisherWorker::PublisherWorker(const PublishSettings& settings, const BrokerAddress& address,
                                 std::string runId)
    : settings_(settings), address_(address), station_(StationName(settings)),
      runId_(std::move(runId)), clientId_(ClientId(settings, runId_.substr(runId_.size() - 8))),
      stateTopic_(StationTopic(settings.topicPrefix, station_, "state"))
{
    status_.enabled = true;
    status_.broker = BrokerUrlText(address_);
    // Names start out empty until the first Names item, so format can always dereference names_.
    names_ = std::make_shared<PublisherNames>();
}

bool PublisherWorker::openQueue(std::string& error)
{
    // Without a configured folder, the queue lives under the program's files, in one folder per
    // station.
    const std::string base = settings_.queueDirectory.empty() ? ProgramFilePath("PublishQueue")
                                                              : settings_.queueDirectory;
    if (!queue_.open(base + "/" + StationFolderName(station_),
                     static_cast<std::size_t>(settings_.queueLimit), error))
        return false;
    // Sending resumes at the oldest entry kept from before, so a restart resends in order.
    nextToSend_ = queue_.firstId();
    // Drops from before this start are carried into the first drop report.
    droppedInEpisode_ = queue_.takeDropped();
    // The first connect is tried at once.
    nextAttempt_ = std::chrono::steady_clock::now();
    if (queue_.size() > 0)
        tell("Publishing: " + std::to_string(queue_.size()) + " queued messages from before");
    publishStatus();
    return true;
}

// ---------------------------------------------------------------- the owner

void PublisherWorker::requestStop(std::chrono::steady_clock::time_point deliverUntil)
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
    deliverUntil_ = deliverUntil;
    changed_.notify_all();
}

bool PublisherWorker::waitFinished(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // True when the thread finished before the deadline.
    return changed_.wait_until(lock, until, [this] { return finished_; });
}

void PublisherWorker::giveUp()
{
    // run holds queueMutex_ only during queue work, so this lock is free while the thread is stuck
    // in a lookup or connect.
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    if (!queue_.isOpen())
        return;
    // run breaks out at its next pass, once the blocking call returns, and never touches the queue
    // closed below.
    givenUp_ = true;
    // Items handed over so far still reach the disk before the queue closes.
    absorb();
    for (int slot = 1; slot <= 8; ++slot)
        flushBatch(slot);
    const std::size_t left = queue_.size();
    queue_.close();
    std::string why;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // status_.lastError is the error of the last completed pass.
        why = status_.lastError.empty() ? std::string("still connecting") : status_.lastError;
        status_.enabled = false;
    }
    tell("Publishing: no answer from the network in time (" + why + "); " + std::to_string(left) +
         " messages wait in the queue for the next start");
}

PublisherStatus PublisherWorker::status()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

std::vector<std::string> PublisherWorker::takeReports()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    // Swapping empties reports_ in one locked step.
    out.swap(reports_);
    return out;
}

void PublisherWorker::tell(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(text);
}

void PublisherWorker::publishStatus()
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_.connected = connected_;
    status_.queued = queue_.size();
    status_.lastError = lastError_;
}

// ---------------------------------------------------------------- the thread

void PublisherWorker::run()
{
    for (;;) {
        {
            // Queue, batches and connection state are used only under queueMutex_, which giveUp
            // also takes.
            std::lock_guard<std::mutex> queueLock(queueMutex_);
            if (givenUp_)
                break;
            absorb();
            // Applies what the callbacks recorded during the last mosquitto_loop.
            applyCallbacks();
            bool stopping = false;
            std::chrono::steady_clock::time_point until;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stopping = stopRequested_;
                until = deliverUntil_;
            }
            const auto now = std::chrono::steady_clock::now();
            if (stopping) {
                // On a stop, every open batch is flushed at once instead of after batchMs.
                for (int slot = 1; slot <= 8; ++slot)
                    flushBatch(slot);
            } else {
                for (int slot = 1; slot <= 8; ++slot) {
                    const Batch& batch = batches_[static_cast<std::size_t>(slot)];
                    // Example: with batchMs 500, a batch opened 600 ms ago is flushed even with
                    // fewer than batchReadings readings.
                    if (batch.count > 0 &&
                        now - batch.opened >= std::chrono::milliseconds(settings_.batchMs))
                        flushBatch(slot);
                }
            }
            // Past the drain deadline nothing new is sent; it stays queued for the next start.
            if (connected_ && !lost_ && !(stopping && now >= until))
                sendWaiting();
            // Finishes at the deadline, or earlier once the queue is empty and no publish awaits
            // an acknowledgment.
            if (stopping && (now >= until || (queue_.size() == 0 && inFlight_.empty()))) {
                finish();
                break;
            }
            queue_.saveState(false);
            // Refreshes the status the owner reads, after this pass changed the queue.
            publishStatus();
        }
        // The network, without the queue: a name lookup or a connect may take long.
        const auto now = std::chrono::steady_clock::now();
        // With no client and the backoff over, a new client and connection attempt is made; this
        // may block in a name lookup.
        if (!client_ && now >= nextAttempt_)
            connectNow();
        if (client_) {
            // Runs the library's network work for up to 10 ms; the callbacks fire inside this
            // call.
            const int rc = Mq().mosquitto_loop(client_, kLoopWaitMs, 1);
            if (rc != MOSQ_ERR_SUCCESS && !lost_) {
                lost_ = true;
                lostReason_ = ErrorText(rc);
            }
            // A connect with no CONNACK within 10 s counts as lost, so the next pass drops it and
            // the backoff applies.
            if (!connected_ && !lost_ && now - attemptStarted_ > kConnectTimeout) {
                lost_ = true;
                lostReason_ = "no answer from the broker";
            }
        } else {
            std::unique_lock<std::mutex> lock(mutex_);
            // Idle wait without a client; a stop request ends it early.
            changed_.wait_for(lock, std::chrono::milliseconds(kLoopWaitMs),
                              [this] { return stopRequested_; });
        }
    }
    // On the giveUp path the client still exists; finish has already destroyed it.
    if (client_) {
        Mq().mosquitto_destroy(client_);
        client_ = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // This wakes waitFinished in the owner's stop.
    finished_ = true;
    changed_.notify_all();
}

// What the sink handed over, formatted into the queue (under queueMutex_).
void PublisherWorker::absorb()
{
    // The hand-off is emptied in one locked swap, so the acquisition thread waits only for that.
    handOff_.take(items_, droppedInHandOff_);
    for (PublisherItem& item : items_)
        format(item);
    items_.clear();
    for (std::size_t slot = 1; slot < droppedInHandOff_.size(); ++slot) {
        if (droppedInHandOff_[slot] == 0)
            continue;
        const int s = static_cast<int>(slot);
        // The open batch is flushed first, so the gap falls after the readings already batched.
        flushBatch(s);
        // The dropped count is passed on so the topic's sequence moves past the lost readings and
        // subscribers see the gap.
        queue_.skipSequence(sensorTopic(s), droppedInHandOff_[slot]);
        tell("Publishing: " + std::to_string(droppedInHandOff_[slot]) + " readings of sensor " +
             std::to_string(s) + " could not be handed to the publisher in time and are lost");
        droppedInHandOff_[slot] = 0;
    }
}

// Each named sensor's channel settings, retained like the online state: sent
// at every connect and whenever the names or the settings change.
void PublisherWorker::publishMeta()
{
    // Meta is sent only while connected and when the owner gave a channel table; applyCallbacks
    // calls this again at every connect.
    if (client_ == nullptr || !connected_ || !names_ || !names_->withChannels)
        return;
    std::vector<std::string> sent;
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string name = sensorName(slot);
        // Slots sharing a name are sent once, from the lowest slot with that name.
        if (name.empty() || std::find(sent.begin(), sent.end(), name) != sent.end())
            continue;
        sent.push_back(name);
        const auto& settings = names_->settings[static_cast<std::size_t>(slot)];
        const std::string topic = ChannelMetaTopic(settings_.topicPrefix, station_, name, slot);
        const std::string payload =
            ChannelMetaPayload(station_, name, settings ? &*settings : nullptr);
        // QoS 1 and retained, and not tracked in inFlight_: meta does not pass through the disk
        // queue.
        Mq().mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                               payload.data(), 1, true);
    }
}

std::string PublisherWorker::sensorName(int slot) const
{
    if (slot < 1 || slot > 8)
        return {};
    return names_->names[static_cast<std::size_t>(slot)];
}

std::string PublisherWorker::sensorTopic(int slot) const
{
    return SensorTopic(settings_.topicPrefix, station_, sensorName(slot), slot);
}

void PublisherWorker::format(PublisherItem& item)
{
    switch (item.kind) {
    case PublisherItem::Kind::Names:
        // Batches are flushed before the names change, so batched readings go out with the topic
        // and names they were formatted under.
        for (int slot = 1; slot <= 8; ++slot)
            flushBatch(slot);
        // An item without names keeps the current ones but still republishes meta.
        if (item.names)
            names_ = std::move(item.names);
        publishMeta();
        return;
    case PublisherItem::Kind::Event:
        // Flushing first puts the event in the queue after the readings that came before it.
        for (int slot = 1; slot <= 8; ++slot)
            flushBatch(slot);
        enqueue(StationTopic(settings_.topicPrefix, station_, "events"),
                EventPayload(station_, item.time, item.event, item.slot, sensorName(item.slot),
                             item.text));
        return;
    case PublisherItem::Kind::Reading: break;
    }
    const PublisherNames& names = *names_;
    const std::string name = sensorName(item.slot);
    Batch& batch = batches_[static_cast<std::size_t>(item.slot)];
    // A batch's topic is fixed by its first reading; a Names item flushes all batches, so a batch
    // never mixes topics.
    if (batch.count == 0)
        batch.topic = sensorTopic(item.slot);
    // Every reading draws the next sequence number of its topic, whether batched or not.
    const std::uint64_t seq = queue_.nextSequence(batch.topic);
    const std::optional<SensorChannels>& settings =
        names.settings[static_cast<std::size_t>(item.slot)];
    // Without batching, each reading becomes one message.
    if (!settings_.batching) {
        std::string payload = ReadingPayload(station_, item.slot, name, item.time, seq, item.values,
                                             names.channels, runId_);
        if (settings)
            AddEngineeringValues(payload, &*settings, item.values, names.channels);
        enqueue(batch.topic, payload);
        return;
    }
    if (batch.count == 0) {
        batch.opened = std::chrono::steady_clock::now();
        batch.body.clear();
    } else {
        // Readings are joined with commas; flushBatch wraps the body with BatchPayload.
        batch.body += ',';
    }
    std::string reading = BatchedReading(item.time, seq, item.values, names.channels);
    if (settings)
        AddEngineeringValues(reading, &*settings, item.values, names.channels);
    batch.body += reading;
    // Example: with batchReadings 10, the tenth reading flushes the batch at once; fewer readings
    // wait for batchMs in run.
    if (++batch.count >= static_cast<std::size_t>(settings_.batchReadings))
        flushBatch(item.slot);
}

void PublisherWorker::flushBatch(int slot)
{
    Batch& batch = batches_[static_cast<std::size_t>(slot)];
    if (batch.count == 0)
        return;
    enqueue(batch.topic, BatchPayload(station_, slot, sensorName(slot), runId_, batch.body));
    batch.count = 0;
    batch.body.clear();
}

void PublisherWorker::enqueue(const std::string& topic, const std::string& payload)
{
    queue_.push(topic, payload);
    // Drops are summed per episode, so only the first drop of a full-queue episode is told here;
    // reportDropped later tells the total and resets it.
    if (const std::uint64_t dropped = queue_.takeDropped(); dropped > 0) {
        if (droppedInEpisode_ == 0)
            tell("Publishing: the queue is full (limit " + std::to_string(settings_.queueLimit) +
                 "); the oldest messages are dropped");
        droppedInEpisode_ += dropped;
    }
    // Only a change is told: once when a write error appears and once when it clears.
    if (queue_.writeError() != writeErrorTold_) {
        writeErrorTold_ = queue_.writeError();
        tell(writeErrorTold_.empty()
                 ? "Publishing: the queue file is written again"
                 : "Publishing: " + writeErrorTold_ + "; messages wait in memory only");
    }
}

void PublisherWorker::applyCallbacks()
{
    // Ids missing from inFlight_ are skipped, such as those of the online and meta publishes or of
    // a dropped connection; the offline id is still noted.
    for (const int mid : acknowledged_) {
        if (mid == offlineMid_)
            offlineAcknowledged_ = true;
        const auto it = inFlight_.find(mid);
        if (it == inFlight_.end())
            continue;
        queue_.acknowledge(it->second);
        inFlight_.erase(it);
    }
    acknowledged_.clear();
    // Another owner of the station is told once per worker.
    if (!otherOwnerNote_.empty() && !otherOwnerTold_) {
        otherOwnerTold_ = true;
        tell("Publishing: " + otherOwnerNote_);
    }
    // connectResult_ 0 comes from the connect callback; if lost_ is also set, the connection is
    // dropped instead.
    if (connectResult_ == 0 && !connected_ && !lost_) {
        connected_ = true;
        backoff_ = kFirstRetry;
        lastError_.clear();
        // Own online publishes and online messages seen are counted from this connect; received
        // compares the two.
        onlineSent_ = onlineSeen_ = 0;
        ++connections_;
        // The retained state as the broker holds it tells whether another
        // program publishes as this station (its state "online").
        Mq().mosquitto_subscribe(client_, nullptr, stateTopic_.c_str(), 1);
        // Retained "online"; 6 is its length.
        Mq().mosquitto_publish(client_, nullptr, stateTopic_.c_str(), 6, "online", 1, true);
        ++onlineSent_;
        publishMeta();
        // Sending restarts at the oldest queued entry, so anything not acknowledged on the last
        // connection goes out again.
        nextToSend_ = queue_.firstId();
        reportStatusChange();
        reportDropped();
    }
    if (lost_) {
        std::string reason = lostReason_;
        // A TLS error from the library log replaces the reason, unless the broker refused the
        // connection.
        if (!tlsError_.empty() && reason.find("refused") == std::string::npos)
            reason = tlsReason();
        dropConnection(reason.empty() ? std::string("connection lost") : reason);
    }
}

std::string PublisherWorker::tlsReason() const
{
    if (tlsError_.find("certificate verify failed") != std::string::npos)
        return "the broker's certificate is not trusted, or it is not made out to " +
               address_.host + " (check the CA file and the host name)";
    return "TLS: " + tlsError_;
}

void PublisherWorker::sendWaiting()
{
    // Entries already acknowledged or dropped from the queue's front are skipped.
    nextToSend_ = std::max(nextToSend_, queue_.firstId());
    // Example: with 100 in flight, nothing more is sent until acknowledgments free the window.
    while (inFlight_.size() < kWindow && nextToSend_ < queue_.endId()) {
        const DiskQueue::Entry* entry = queue_.find(nextToSend_);
        int mid = 0;
        const int rc = Mq().mosquitto_publish(client_, &mid, entry->topic.c_str(),
                                              static_cast<int>(entry->payload.size()),
                                              entry->payload.data(), settings_.qos, false);
        if (rc != MOSQ_ERR_SUCCESS && RefusedForContent(rc)) {
            // Sending it again would fail again: it is set aside, and the
            // queue moves on.
            ++setAside_;
            tell("Publishing: a message to topic \"" + entry->topic + "\" (seq " +
                 SequenceText(entry->payload) + ") was refused (" + ErrorText(rc) +
                 ") and set aside; " + std::to_string(setAside_) + " set aside so far");
            // Acknowledged in the queue so it is removed; it never enters inFlight_.
            queue_.acknowledge(nextToSend_);
            ++nextToSend_;
            continue;
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            // Any other failure counts as a lost connection; nextToSend_ stays on this entry, so
            // it is sent again after a reconnect.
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

void PublisherWorker::connectNow()
{
    lostReason_.clear();
    tlsError_.clear();
    lost_ = false;
    // -1 means no CONNACK yet; the connect callback sets 0 on success.
    connectResult_ = -1;
    acknowledged_.clear();
    attemptStarted_ = std::chrono::steady_clock::now();
    // This worker is the callback data, which is how the static callbacks below reach it.
    client_ = Mq().mosquitto_new(clientId_.c_str(), true, this);
    if (!client_) {
        dropConnection("the MQTT client could not be made: " + ErrorText(MOSQ_ERR_ERRNO));
        return;
    }
    Mq().mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    Mq().mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int rc) {
        static_cast<PublisherWorker*>(self)->connected(rc);
    });
    Mq().mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int rc) {
        static_cast<PublisherWorker*>(self)->disconnected(rc);
    });
    Mq().mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int mid) {
        static_cast<PublisherWorker*>(self)->acknowledged(mid);
    });
    Mq().mosquitto_message_callback_set(
        client_, [](mosquitto*, void* self, const mosquitto_message* message) {
            static_cast<PublisherWorker*>(self)->received(message);
        });
    Mq().mosquitto_log_callback_set(client_,
                                    [](mosquitto*, void* self, int level, const char* text) {
                                        static_cast<PublisherWorker*>(self)->logged(level, text);
                                    });
    Mq().mosquitto_max_inflight_messages_set(client_, static_cast<unsigned int>(kWindow) + 2);
    if (!settings_.userName.empty())
        Mq().mosquitto_username_pw_set(client_, settings_.userName.c_str(),
                                       settings_.password.empty() ? nullptr
                                                                  : settings_.password.c_str());
    // Last will: the broker publishes a retained "offline" (7 bytes) if the connection ends
    // without a clean disconnect.
    Mq().mosquitto_will_set(client_, stateTopic_.c_str(), 7, "offline", 1, true);
    if (address_.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        // Without a CA file, the system's certificates are used, along with the /etc/ssl/certs
        // folder.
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
    // The CONNACK arrives later through the connect callback, during mosquitto_loop.
    const int rc = Mq().mosquitto_connect_async(client_, address_.host.c_str(), address_.port,
                                                kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        dropConnection(tlsError_.empty() ? ErrorText(rc) : tlsReason());
}

void PublisherWorker::dropConnection(const std::string& reason)
{
    // All connection state is reset; unacknowledged entries stay queued and are resent after the
    // next connect.
    if (client_)
        Mq().mosquitto_destroy(client_);
    client_ = nullptr;
    connected_ = false;
    lost_ = false;
    connectResult_ = -1;
    inFlight_.clear();
    lastError_ = reason;
    // Example: the first failure waits 0.5 s, the following ones 1, 2, 4 and then 8 s, until a
    // successful connect resets backoff_ to 0.5 s.
    nextAttempt_ = std::chrono::steady_clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kLongestRetry);
    reportStatusChange();
}

// Under queueMutex_, the stop requested: "offline" last, then the queue closed.
void PublisherWorker::finish()
{
    for (int slot = 1; slot <= 8; ++slot)
        flushBatch(slot);
    // The drop event is queued here but not sent, because sending has ended; it goes out at the
    // next start.
    reportDropped();
    if (client_ && connected_) {
        offlineAcknowledged_ = false;
        // The offline publish's message id goes to offlineMid_ so its acknowledgment can be
        // recognised.
        Mq().mosquitto_publish(client_, &offlineMid_, stateTopic_.c_str(), 7, "offline", 1, true);
        const auto until = std::chrono::steady_clock::now() + kOfflineWait;
        while (!offlineAcknowledged_ && std::chrono::steady_clock::now() < until) {
            if (Mq().mosquitto_loop(client_, kLoopWaitMs, 1) != MOSQ_ERR_SUCCESS)
                break;
            // Callbacks from this loop fill acknowledged_; only the offline id matters now.
            for (const int mid : acknowledged_)
                offlineAcknowledged_ = offlineAcknowledged_ || mid == offlineMid_;
            acknowledged_.clear();
        }
        // Acknowledged: a clean goodbye. Otherwise the connection is dropped
        // without one, and the broker publishes the last will ("offline").
        if (offlineAcknowledged_) {
            Mq().mosquitto_disconnect(client_);
            // Up to ten more short loops flush out the disconnect packet.
            for (int i = 0; i < 10 && Mq().mosquitto_want_write(client_); ++i)
                Mq().mosquitto_loop(client_, kLoopWaitMs, 1);
        }
    }
    if (client_)
        Mq().mosquitto_destroy(client_);
    client_ = nullptr;
    connected_ = false;
    inFlight_.clear();
    // Everything not acknowledged stays on disk for the next start.
    const std::size_t left = queue_.size();
    if (left > 0)
        tell("Publishing: " + std::to_string(left) +
             " messages wait in the queue for the next start");
    queue_.close();
    std::lock_guard<std::mutex> lock(mutex_);
    status_.enabled = false;
    status_.connected = false;
    status_.queued = left;
}

void PublisherWorker::connected(int rc)
{
    // On a refusal, the reason is the CONNACK text and any TLS log text is cleared, so
    // applyCallbacks reports the refusal.
    if (rc != 0) {
        lost_ = true;
        lostReason_ = RefusalText(rc);
        tlsError_.clear();
        return;
    }
    connectResult_ = 0;
}

void PublisherWorker::disconnected(int rc)
{
    // The first reason recorded is kept, so a refusal or an error is not overwritten by the
    // disconnect that follows.
    if (!lost_) {
        lost_ = true;
        lostReason_ = rc == 0 ? "disconnected" : "connection lost";
    }
}

void PublisherWorker::acknowledged(int mid)
{
    // Only recorded here; applyCallbacks matches the ids under queueMutex_.
    acknowledged_.push_back(mid);
}

void PublisherWorker::received(const mosquitto_message* message)
{
    // Only messages on the subscribed state topic matter.
    if (message->topic == nullptr || stateTopic_ != message->topic)
        return;
    const std::string payload(static_cast<const char*>(message->payload),
                              static_cast<std::size_t>(std::max(0, message->payloadlen)));
    const std::string other =
        "another program publishes as station \"" + station_ +
        "\" on this broker (its state was online); give each recorder its own station name";
    // A retained "online" found at a later connection may be this publisher's
    // own (a broker that went away keeps it): only the first one counts.
    if (message->retain && payload == "online" && connections_ == 1)
        otherOwnerNote_ = other;
    else if (!message->retain && payload == "online" && ++onlineSeen_ > onlineSent_)
        otherOwnerNote_ = other;
}

void PublisherWorker::logged(int level, const char* text)
{
    if (level == MOSQ_LOG_ERR && text && std::strstr(text, "OpenSSL") != nullptr) {
        std::string t = text;
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
        const std::size_t last = t.rfind(':');
        // Only the part after the last colon is kept, and tlsReason matches against it.
        tlsError_ = last == std::string::npos ? t : t.substr(last + 1);
    }
}

void PublisherWorker::reportStatusChange()
{
    const std::string key = connected_ ? "connected to " + BrokerUrlText(address_)
                                       : "not connected (" + lastError_ + ")";
    // Told only when the connected or error text changes, so repeated failures for the same reason
    // are told once.
    if (key == reported_)
        return;
    reported_ = key;
    std::size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The queued count is the one from the last completed pass.
        queued = status_.queued;
    }
    tell("Publishing: " + key + ", " + std::to_string(queued) + " queued");
}

void PublisherWorker::reportDropped()
{
    droppedInEpisode_ += queue_.takeDropped();
    if (droppedInEpisode_ == 0)
        return;
    const std::string text = std::to_string(droppedInEpisode_) +
                             " oldest queued messages were dropped: the queue was full (limit " +
                             std::to_string(settings_.queueLimit) + ")";
    droppedInEpisode_ = 0;
    tell("Publishing: " + text);
    // The drop is also published as a station event, queued like any other message.
    enqueue(
        StationTopic(settings_.topicPrefix, station_, "events"),
        EventPayload(station_, std::chrono::system_clock::now(), "messages dropped", 0, {}, text));
    droppedInEpisode_ += queue_.takeDropped(); // the event itself may push one out
}
