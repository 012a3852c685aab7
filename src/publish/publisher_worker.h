// The publisher's own thread: it takes what the sink handed over, formats it,
// appends it to the disk queue and serves the broker connection (name lookup,
// connect, TLS handshake, sending, acknowledgements). Nothing here runs on the
// acquisition thread.
//
// The owner (Publisher) talks to it only through the hand-off, a stop request,
// the status and the reports it collects. Stopping: what waits is delivered
// until the deadline, then "offline" goes out last (retained; when the broker
// does not acknowledge it, the connection is dropped without a word, so that
// the broker publishes the last will, also "offline") and the queue is closed.
// A worker held up in a name lookup or connect past the owner's patience is
// given up: the owner closes the queue in its stead (queueMutex) and the
// worker ends on its own once the call returns.
#pragma once

#include "publish/disk_queue.h"
#include "publish/publish_settings.h"
#include "publish/publisher_hand_off.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

struct PublisherStatus {
    bool enabled = false;
    bool connected = false;
    std::size_t queued = 0;
    std::string broker;    // the URL without a path, e.g. mqtt://localhost:1883
    std::string lastError; // why the last connection failed or ended; "" while none
};

class PublisherWorker {
public:
    // The queue is opened by the owner before the thread starts.
    PublisherWorker(const PublishSettings& settings, const BrokerAddress& address,
                    std::string runId);
    bool openQueue(std::string& error);

    PublisherHandOff& handOff() { return handOff_; }
    // The thread's body; returns once stopped or given up.
    void run();

    // The owner's side.
    void requestStop(std::chrono::steady_clock::time_point deliverUntil);
    // Waits until the worker has finished, at most until the time; true when it has.
    bool waitFinished(std::chrono::steady_clock::time_point until);
    // Closes the queue in the worker's stead (it is held up in the network).
    void giveUp();
    PublisherStatus status();
    std::vector<std::string> takeReports();

    // libmosquitto's callbacks: they only note what happened.
    void connected(int rc);
    void disconnected(int rc);
    void acknowledged(int mid);
    void logged(int level, const char* text);
    void received(const mosquitto_message* message);

private:
    void absorb();
    void format(PublisherItem& item);
    void flushBatch(int slot);
    void enqueue(const std::string& topic, const std::string& payload);
    void applyCallbacks();
    void sendWaiting();
    void connectNow();
    void dropConnection(const std::string& reason);
    void finish();
    void tell(const std::string& text);
    void reportStatusChange();
    void reportDropped();
    void publishStatus();
    void publishMeta();
    std::string sensorTopic(int slot) const;
    std::string sensorName(int slot) const;
    std::string tlsReason() const;

    const PublishSettings settings_;
    const BrokerAddress address_;
    const std::string station_;
    const std::string runId_;
    const std::string clientId_;
    const std::string stateTopic_;
    PublisherHandOff handOff_;

    // Between the owner and the thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopRequested_ = false;
    bool finished_ = false;
    std::chrono::steady_clock::time_point deliverUntil_{};
    std::vector<std::string> reports_;
    PublisherStatus status_;

    // The queue and what is formatted into it: the thread's, or the owner's
    // once it gave the thread up.
    std::mutex queueMutex_;
    bool givenUp_ = false;
    DiskQueue queue_;
    std::vector<PublisherItem> items_;
    std::array<std::uint64_t, 9> droppedInHandOff_{};
    std::shared_ptr<const PublisherNames> names_;
    struct Batch {
        std::string topic;
        std::string body; // the readings so far, comma-separated
        std::size_t count = 0;
        std::chrono::steady_clock::time_point opened{};
    };
    std::array<Batch, 9> batches_{};

    // The connection: the thread's alone.
    mosquitto* client_ = nullptr;
    bool connected_ = false;
    bool lost_ = false;
    int connectResult_ = -1; // from the callback; -1: none yet
    std::vector<int> acknowledged_;
    std::string lastError_;
    std::string lostReason_;
    std::string tlsError_;
    std::string writeErrorTold_;
    std::string reported_;
    std::map<int, std::uint64_t> inFlight_; // message id -> queue id
    std::uint64_t nextToSend_ = 0;
    std::chrono::steady_clock::time_point nextAttempt_{};
    std::chrono::steady_clock::time_point attemptStarted_{};
    std::chrono::milliseconds backoff_{500};
    std::uint64_t droppedInEpisode_ = 0;
    std::uint64_t setAside_ = 0;
    int connections_ = 0;
    int onlineSent_ = 0;
    int onlineSeen_ = 0;
    bool otherOwnerTold_ = false;
    std::string otherOwnerNote_; // noted by the message callback
    int offlineMid_ = -1;
    bool offlineAcknowledged_ = false;
};
