// A real mosquitto broker for a test, in a folder of the test's own
// (scripts/start-mosquitto.sh: a plain listener, a TLS listener with a
// password file, test certificates), which the test can stop and start again
// on the same ports; and a subscriber on libmosquitto with a persistent
// session, so that messages sent while it is away wait for it in the broker.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <mosquitto.h>

#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Starts a broker when constructed and stops it when destroyed. start() runs the script on the
// temporary folder and reads its KEY=VALUE output into env_, and stop() takes the PID from that
// output. Because dir_ outlives stop(), a later start() brings the broker up again in the same
// folder.
class TestBroker {
public:
    TestBroker() { start(); }
    ~TestBroker() { stop(); }

    bool start()
    {
        QProcess script;
        script.start("bash", {QUARVEL_SOURCE_DIR "/scripts/start-mosquitto.sh", dir_.path()});
        script.waitForFinished(60000);
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        error_ = QString::fromUtf8(script.readAllStandardError()).toStdString();
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf('=');
            // eq > 0 skips lines without '=' and lines that begin with it; when a key repeats, the
            // later value replaces the earlier one.
            if (eq > 0)
                env_[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
        }
        // atoi gives 0 for a missing key, so a run that printed no PLAIN_PORT counts as failed
        // even with exit code 0.
        return script.exitCode() == 0 && plainPort() > 0;
    }
    // SIGTERM to the broker (its state is saved) and wait for its end.
    void stop()
    {
        QFile file(QString::fromStdString(value("PID_FILE")));
        if (!file.open(QIODevice::ReadOnly))
            return;
        // toInt gives 0 for text that is not a number, which the check below turns into a quiet
        // return.
        const pid_t pid = file.readAll().trimmed().toInt();
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        // kill with signal 0 only tests whether the process still exists; the wait lasts at most
        // 200 × 25 ms = 5 s, and then stop returns anyway.
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::string value(const std::string& key) const
    {
        const auto it = env_.find(key);
        return it == env_.end() ? std::string() : it->second;
    }
    int plainPort() const { return std::atoi(value("PLAIN_PORT").c_str()); }
    int tlsPort() const { return std::atoi(value("TLS_PORT").c_str()); }
    const std::string& error() const { return error_; }

private:
    QTemporaryDir dir_;
    std::map<std::string, std::string> env_;
    std::string error_;
};

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// The libmosquitto callbacks run on the thread started by mosquitto_loop_start, while the test
// thread reads through messages() and the wait methods; subscribed_ and messages_ are touched only
// under mutex_.
class MqttSubscriber {
public:
    MqttSubscriber(int port, const std::string& filter, const std::string& clientId)
        : filter_(filter)
    {
        mosquitto_lib_init();
        // clean_session false makes the broker keep this client id's subscription and its QoS 1
        // messages while the subscriber is away; this is passed as userdata for the callbacks.
        client_ = mosquitto_new(clientId.c_str(), false, this);
        mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        // A fixed 1 s reconnect delay with no backoff, so the subscriber is back soon after a
        // broker restart.
        mosquitto_reconnect_delay_set(client_, 1, 1, false);
        mosquitto_connect_callback_set(client_, [](mosquitto* m, void* self, int rc) {
            // The subscription is made again on every successful connect, including reconnects,
            // with QoS 1.
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, static_cast<MqttSubscriber*>(self)->filter_.c_str(),
                                    1);
        });
        mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<MqttSubscriber*>(self);
            std::lock_guard<std::mutex> lock(s->mutex_);
            s->subscribed_ = true;
        });
        mosquitto_message_callback_set(
            client_, [](mosquitto*, void* self, const mosquitto_message* m) {
                auto* s = static_cast<MqttSubscriber*>(self);
                std::lock_guard<std::mutex> lock(s->mutex_);
                // The payload is copied with its length because it need not end in a zero byte.
                s->messages_.push_back({m->topic,
                                        std::string(static_cast<const char*>(m->payload),
                                                    static_cast<std::size_t>(m->payloadlen)),
                                        m->retain});
            });
        mosquitto_connect_async(client_, "127.0.0.1", port, 10);
        mosquitto_loop_start(client_);
    }
    ~MqttSubscriber()
    {
        // The loop thread is stopped before mosquitto_destroy, so no callback can run on a freed
        // client or this.
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, true);
        mosquitto_destroy(client_);
    }
    bool waitSubscribed(int timeoutMs = 10000)
    {
        return waitUntil([&] { return subscribed_; }, timeoutMs);
    }
    std::vector<MqttMessage> messages()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy is returned, so the caller reads it without holding the lock.
        return messages_;
    }
    // Waits until the predicate, given the messages so far, holds.
    template <typename Predicate> bool waitForMessages(Predicate predicate, int timeoutMs)
    {
        // The predicate runs with mutex_ held, so it must not call messages(): std::mutex does not
        // lock twice on one thread.
        return waitUntil([&] { return predicate(messages_); }, timeoutMs);
    }

private:
    // Checks every 20 ms until the deadline, then once more, so a condition met at the very end
    // still counts and a timeout of 0 still checks once.
    template <typename Condition> bool waitUntil(Condition condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (condition())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return condition();
    }

    std::string filter_;
    mosquitto* client_ = nullptr;
    std::mutex mutex_;
    bool subscribed_ = false;
    std::vector<MqttMessage> messages_;
};
