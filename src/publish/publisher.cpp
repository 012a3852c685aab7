/*
 * Runs the owner's side of MQTT publishing. start checks the settings, makes sure the MQTT library
 * loads, opens the worker's disk queue and starts the worker on its own thread. Readings, link
 * events, station events and run boundaries become PublisherItems put on the worker's hand-off
 * list, in the order they occur. A names item goes ahead of later readings whenever the run
 * record's names or the channel table may have changed. A timer and catchUp pull the worker's
 * reports back to this thread, and stop drains, joins or detaches the thread and then releases the
 * worker.
 */
#include "publish/publisher.h"

#include "core/channels/channel_settings.h"
#include "core/output/run_record.h"
#include "publish/message_format.h"
#include "publish/mosquitto_library.h"
#include "publish/topic_mapping.h"

namespace {

// Every 20 ms the timer calls service, so worker reports reach the report function even between
// catchUp calls.
constexpr int kReportIntervalMs = 20;
// Added to drainMs as the longest wait in stop; past it the thread is detached rather than joined.
constexpr auto kStopPatience = std::chrono::seconds(2);

} // namespace

Publisher::Publisher(const RunRecord& run) : run_(run)
{
    timer_.setInterval(kReportIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { service(); });
}

Publisher::~Publisher()
{
    // A drain time of 0 means whatever waits stays in the disk queue for the next start.
    stop(0);
}

bool Publisher::start(const PublishSettings& settings, std::string& error)
{
    // Any running worker is ended first, so one worker and one thread exist at a time.
    stop(0);
    // Publishing off counts as success with nothing running, and running() stays false.
    if (!settings.enabled)
        return true;
    BrokerAddress address;
    if (!CheckPublishSettings(settings, error) ||
        !ParseBrokerUrl(settings.brokerUrl, address, error))
        return false;
    // Mosquitto() is null when the library cannot be loaded; the worker calls through it without
    // checking, so start refuses here.
    if (Mosquitto() == nullptr) {
        error = std::string("the MQTT library ") + kMosquittoLibraryName + " cannot be loaded";
        return false;
    }
    settings_ = settings;
    station_ = StationName(settings);
    // The run id is derived from the wall-clock time at start, so each start gets its own run id.
    auto worker = std::make_shared<PublisherWorker>(settings, address,
                                                    NewRunId(std::chrono::system_clock::now()));
    // The queue is opened before worker_ is set: on failure the publisher stays not running and no
    // thread is started.
    if (!worker->openQueue(error))
        return false;
    worker_ = std::move(worker);
    // The per-run state is reset and the current names go first, so the worker has names before
    // any reading arrives.
    cycleRunning_ = false;
    beforeCycle_.clear();
    sensorLost_ = {};
    handNames();
    // The thread holds its own shared_ptr copy, so the worker lives on after worker_.reset() and
    // after a detach.
    thread_ = std::thread([worker = worker_] { worker->run(); });
    timer_.start();
    // Passes on at once what openQueue reported, such as messages queued from before.
    service();
    return true;
}

void Publisher::stop(int drainMs)
{
    if (!worker_)
        return;
    timer_.stop();
    // Link events still held for a cycle are handed over, so they reach the queue before the
    // worker stops.
    for (PublisherItem& item : beforeCycle_)
        put(std::move(item));
    beforeCycle_.clear();
    handNames();
    const auto now = std::chrono::steady_clock::now();
    worker_->requestStop(now + std::chrono::milliseconds(drainMs));
    // Example: stop(3000) lets the worker deliver for 3 s and waits up to 5 s for it to finish.
    if (worker_->waitFinished(now + std::chrono::milliseconds(drainMs) + kStopPatience)) {
        thread_.join();
    } else {
        // Held up in a name lookup or a connect: the queue is closed here, and
        // the thread ends on its own once the call returns.
        worker_->giveUp();
        thread_.detach();
    }
    // Picks up the worker's final reports, such as how many messages stay queued, before worker_
    // is released.
    service();
    worker_.reset();
}

void Publisher::service()
{
    if (!worker_)
        return;
    for (const std::string& text : worker_->takeReports())
        if (report_)
            report_(text);
}

PublisherStatus Publisher::status() const
{
    return worker_ ? worker_->status() : PublisherStatus{};
}

std::string Publisher::sensorTopic(int slot) const
{
    // Outside slots 1 to 8 the topic is empty.
    if (slot < 1 || slot > 8)
        return {};
    return SensorTopic(settings_.topicPrefix, station_,
                       run_.sensorName[static_cast<std::size_t>(slot)], slot);
}

std::string Publisher::topicClash(const std::array<bool, 9>& active) const
{
    // Only checked while publishing runs, with the prefix and station of the current start.
    if (!worker_)
        return {};
    return SensorTopicClash(run_.sensorName, active, settings_.topicPrefix, station_);
}

void Publisher::put(PublisherItem&& item)
{
    // Every caller checks worker_ first; put itself assumes a worker exists.
    worker_->handOff().put(std::move(item));
}

// The names as the run record holds them now, for the readings that follow.
void Publisher::handNames()
{
    auto names = std::make_shared<PublisherNames>();
    names->names = run_.sensorName;
    // Channel flags are set only when the run saves data, otherwise all stay false; dataSave is
    // read from index 1, so channels[0] follows dataSave[1].
    if (run_.saveData == 1)
        for (std::size_t n = 0; n < names->channels.size(); ++n)
            names->channels[n] = run_.dataSave[n + 1] == 1;
    // Settings are copied per sensor name, so later edits to the table reach the worker only with
    // the next handNames.
    if (channels_ != nullptr) {
        names->withChannels = true;
        for (std::size_t s = 1; s < names->names.size(); ++s)
            if (const SensorChannels* settings = channels_->sensor(names->names[s]))
                names->settings[s] = *settings;
    }
    PublisherItem item;
    item.kind = PublisherItem::Kind::Names;
    item.names = std::move(names);
    put(std::move(item));
}

void Publisher::setChannels(const ChannelTable* channels)
{
    // The pointer is kept across starts; a running worker gets the new settings at once through a
    // names item.
    channels_ = channels;
    if (worker_)
        handNames();
}

void Publisher::publishEvent(const std::string& event, int slot, const std::string& text)
{
    if (!worker_)
        return;
    PublisherItem item;
    item.kind = PublisherItem::Kind::Event;
    item.slot = slot;
    item.time = std::chrono::system_clock::now();
    item.event = event;
    item.text = text;
    put(std::move(item));
}

void Publisher::takeReading(const Reading& reading)
{
    if (!worker_ || reading.slot < 1 || reading.slot > 8)
        return;
    PublisherItem item;
    item.slot = reading.slot;
    item.time = reading.time;
    item.values = reading.values;
    put(std::move(item));
}

void Publisher::takeLinkEvent(const LinkEvent& event)
{
    if (!worker_ || event.slot < 1 || event.slot > 8)
        return;
    // Remembers per slot whether a loss was published: repeated Lost events publish once, and the
    // next Connected is told as a recovery.
    bool& lost = sensorLost_[static_cast<std::size_t>(event.slot)];
    const char* name = nullptr;
    if (event.kind == LinkEventKind::Lost && !lost) {
        lost = true;
        name = "sensor lost";
    } else if (event.kind == LinkEventKind::Connected) {
        name = lost ? "sensor recovered" : "sensor connected";
        lost = false;
    }
    // Other event kinds, and a Lost already told, publish nothing.
    if (name == nullptr)
        return;
    PublisherItem item;
    item.kind = PublisherItem::Kind::Event;
    item.slot = event.slot;
    item.time = std::chrono::system_clock::now();
    item.event = name;
    item.text = event.detail;
    // The connection step comes before the run takes its sensor names: its
    // events wait for them.
    if (cycleRunning_)
        put(std::move(item));
    else
        beforeCycle_.push_back(std::move(item));
}

void Publisher::cycleStarts()
{
    if (!worker_)
        return;
    // A new cycle starts with no sensor counted as lost.
    sensorLost_ = {};
    cycleRunning_ = true;
    // Names go before the held link events and before "run started", so those events carry this
    // run's sensor names.
    handNames();
    for (PublisherItem& item : beforeCycle_)
        put(std::move(item));
    beforeCycle_.clear();
    // Slot 0 marks a station event not tied to a sensor.
    publishEvent("run started", 0, {});
}

void Publisher::catchUp(bool final)
{
    // Only the final catch-up ends the cycle; link events after it wait again in beforeCycle_.
    if (final) {
        publishEvent("run stopped", 0, {});
        cycleRunning_ = false;
    }
    service();
}
