/*
 * Builds the recorder's publishing settings and starts the publisher, writing refusals as events.
 * StartRecorderPublisher reads the settings through RecorderPublishSettings and starts the
 * publisher. CheckRecorderTopics runs once the sensor names are known and refuses the run when two
 * active slots clash on a topic.
 */
#include "recorder/recorder_publishing.h"

#include "acquisition/events/event_log.h"
#include "acquisition/session.h"
#include "recorder/exit_codes.h"

bool RecorderPublishSettings(const RecorderOptions& options, const RecorderPaths& paths,
                             PublishSettings& settings, std::string& error, std::string* warning)
{
    // A Publishing.cfg handed over through the credentials directory replaces the settings-folder
    // one.
    const std::string file =
        paths.publishSettings.empty() ? PublishSettingsReadPath() : paths.publishSettings;
    if (!LoadPublishSettings(file, settings, error, warning))
        return false;
    if (settings.queueDirectory.empty())
        settings.queueDirectory = paths.queueRoot;
    // --publish switches publishing on whatever the file says. A URL without a prefix keeps the
    // file's topic prefix.
    if (!options.publishUrl.empty()) {
        BrokerAddress address;
        if (!ParseBrokerUrl(options.publishUrl, address, error))
            return false;
        settings.brokerUrl = BrokerUrlText(address);
        if (!address.prefix.empty())
            settings.topicPrefix = address.prefix;
        settings.enabled = true;
    }
    if (!options.station.empty())
        settings.station = options.station;
    return true;
}

int CheckRecorderTopics(AcquisitionSession& session, const Publisher& publisher, EventLog& log)
{
    // The array is indexed by slot number 1..8, and element 0 stays false.
    std::array<bool, 9> active{};
    for (int s = 1; s <= 8; ++s)
        active[static_cast<std::size_t>(s)] = session.slot(s).active == 1;
    const std::string clash = publisher.topicClash(active);
    if (clash.empty())
        return 0;
    log.log("Publishing can not start: " + clash);
    return kExitPublishing;
}

int StartRecorderPublisher(const RecorderOptions& options, const RecorderPaths& paths,
                           Publisher& publisher, EventLog& log)
{
    PublishSettings settings;
    std::string error;
    std::string warning;
    const bool read = RecorderPublishSettings(options, paths, settings, error, &warning);
    if (!warning.empty())
        log.log(warning);
    // A warning is written even when reading then fails. start can succeed without the publisher
    // running; then nothing more is logged and 0 is returned.
    if (!read || !publisher.start(settings, error)) {
        log.log("Publishing can not start: " + error);
        return kExitPublishing;
    }
    if (publisher.running())
        log.log("Publishing to " + publisher.status().broker + " as station " +
                StationName(settings) + ", topic prefix \"" + settings.topicPrefix + "\"");
    return 0;
}
