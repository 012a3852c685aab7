/*
 * Runs the recorder from command line to exit code: it parses options, opens the event log, loads
 * the configuration and channel table, then builds an acquisition session with its sinks (output
 * files, link events, reconnection, alarms and, once started, the publisher). Each start step
 * returns 0 or an exit code, and a later step runs only while the code stays 0. Whatever the
 * outcome, links are closed, sinks detached and the publisher given a bounded drain before the
 * event file closes. Signals reach the run through RequestStop, which clears the session's run
 * flags.
 */
#include "recorder/recorder.h"
#include "recorder/recorder_channels.h"

#include "acquisition/acquisition.h"
#include "acquisition/alarms/alarm_sink.h"
#include "acquisition/events/event_log.h"
#include "acquisition/output_file.h"
#include "acquisition/reconnect.h"
#include "acquisition/run_state.h"
#include "acquisition/session.h"
#include "core/configuration/config_file_layout.h"
#include "core/output/run_record.h"
#include "core/runtime/platform/stop_signals.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "recorder/exit_codes.h"
#include "recorder/recorder_channels.h"
#include "recorder/recorder_options.h"
#include "recorder/recorder_paths.h"
#include "recorder/recorder_publishing.h"
#include "recorder/recorder_start.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Set by RequestStop through the signal action, and read between start steps so that a stop during
// the start skips the cycle.
bool stopRequested = false;
// How long, in milliseconds, the publisher gets at the end to deliver what waits.
constexpr int kPublishDrainMs = 5000;

void RequestStop(AcquisitionSession& session, EventLog& log)
{
    // Logged only on the first request; both flags are cleared so a running or paused cycle ends.
    if (!stopRequested)
        log.log("Stop requested");
    stopRequested = true;
    RunState& run = session.run();
    run.pauseFlag = 0;
    run.runFlag = 0;
}

std::string RunDescription(const RunState& run)
{
    std::string text = "Recording started: record mode " + std::to_string(run.recordMode);
    // E.g. count mode with 10 passes at 2 s reads "..., 10 passes every 2 s"; stream mode names no
    // interval.
    if (run.recordMode == kRecordModeCount)
        text += ", " + std::to_string(run.recordCount) + " passes";
    if (run.recordMode != kRecordModeStream)
        text += " every " + std::to_string(run.recordInterval) + " s";
    return text;
}

// The start steps; 0 when the cycle may start.
int PrepareRun(AcquisitionSession& session, const ConfigRecord& record,
               const RecorderOptions& options, EventLogSink& events, SlotReconnector& reconnector)
{
    EventLog& log = events.log();
    TakeRunSettingsFrom(session, record);
    for (int s = 1; s <= kSensorSlots; ++s)
        events.setSensorName(s, RunSensorName(record, s));
    // Sensor names are set before the product parameters and connection steps, so their event
    // lines already carry the names.
    if (const int refused = TakeProductParametersFrom(session, log, record, options); refused != 0)
        return refused;
    std::array<bool, 9> failed{};
    if (const int refused = ConnectSensors(session, log, record, options.requireAll, failed);
        refused != 0)
        return refused;
    // A stop that came during connecting ends with kExitDone before any output file is created.
    if (stopRequested)
        return kExitDone;
    // A sensor left out gets its output file too, so that it writes where
    // the others do once it answers.
    for (int s = 1; s <= kSensorSlots; ++s)
        session.slot(s).active = failed[static_cast<std::size_t>(s)] ? 1 : session.slot(s).active;
    const int files = PrepareOutputFiles(session, log, record, options);
    // Failed slots go back to inactive so the cycle does not address them; each is given to the
    // reconnector below.
    for (int s = 1; s <= kSensorSlots; ++s)
        session.slot(s).active = failed[static_cast<std::size_t>(s)] ? 0 : session.slot(s).active;
    // Returned only after the active flags are restored, so a failure here leaves them as the
    // connect step set them.
    if (files != 0)
        return files;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (failed[static_cast<std::size_t>(s)]) {
            log.log("Sensor " + std::to_string(s) + " (" + RunSensorName(record, s) +
                    ") left out; trying again");
            reconnector.watch(s);
        }
    }
    return 0;
}

} // namespace

int RunRecorder(const std::vector<std::string>& arguments)
{
    RecorderOptions options;
    std::string error;
    // Help and version are answered before any log, configuration or sensor is touched.
    if (!ParseRecorderOptions(arguments, options, error)) {
        std::fprintf(stderr, "quarvel-recorder: %s\nTry quarvel-recorder --help.\n", error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(RecorderHelpText().c_str(), stdout);
        return kExitDone;
    }
    if (options.version) {
        std::fputs("quarvel-recorder " QUARVEL_VERSION "\n", stdout);
        return kExitDone;
    }
    const RecorderEnvironment environment = RunningRecorderEnvironment();
    EventLog log(SystemClock());
    log.setEcho(true);
    // Opened before the configuration is read, so configuration errors also reach the file.
    if (!options.eventsPath.empty() &&
        !log.openFile(RecorderEventsPath(options.eventsPath, environment), error)) {
        log.log(error);
        return kExitEventLog;
    }

    const QFileInfo config(QString::fromStdString(options.configPath));
    ConfigRecord record;
    if (!config.isFile() || !config.isReadable()) {
        log.log("Can not read the configuration file " + options.configPath);
        return kExitConfiguration;
    }
    // Paths are found and applied only after the file proved readable.
    const RecorderPaths paths = FindRecorderPaths(environment, options.configPath);
    ApplyRecorderPaths(paths);
    // Run without a question: a file that is not a configuration, or one that
    // records nothing, is refused rather than started with defaults.
    if (!LoadConfigurationOnly(options.configPath, record, error)) {
        log.log("Can not use the configuration file " + options.configPath + ": " + error);
        return kExitConfiguration;
    }
    log.log("Configuration " + config.absoluteFilePath().toStdString());
    ChannelTable channels;
    LoadRecorderChannels(options.configPath, log, channels);

    AcquisitionSession session(SystemClock());
    // Installed once the session exists, since the stop action clears its run flags.
    InstallSignalActions([&session, &log] { RequestStop(session, log); },
                         [&log] { log.reopenFile(); });
    session.run().pauseFlag = 0;

    EventLogSink events(log);
    SlotReconnector reconnector(session);
    // Only failed attempts are logged, with the wait cut to whole seconds.
    reconnector.setReport([&log](int slot, bool connected, double nextWait) {
        if (!connected)
            log.log("Sensor " + std::to_string(slot) + ": no answer; next try in " +
                    std::to_string(static_cast<int>(nextWait)) + " s");
    });
    SinkList& sinks = session.sinks();
    sinks.attach(session.outputFiles());
    sinks.attach(events);
    sinks.attach(reconnector);
    Publisher publisher(session.record());
    publisher.setReport([&log](const std::string& text) { log.log(text); });
    publisher.setChannels(&channels);
    AlarmSink alarms(session);
    alarms.setChannels(&channels);
    // Every alarm is logged; it is also published as an event only while the publisher runs.
    alarms.addListener([&log, &publisher](const AlarmEvent& event) {
        LogAlarmEvent(log, event);
        if (publisher.running())
            publisher.publishEvent(AlarmEventKind(event), event.slot, AlarmEventDetail(event));
    });
    sinks.attach(alarms);

    int code = StartRecorderPublisher(options, paths, publisher, log);
    // The publisher joins the sinks only when it started, so a failed start never receives
    // readings.
    if (code == 0)
        sinks.attach(publisher);
    if (code == 0)
        code = PrepareRun(session, record, options, events, reconnector);
    if (code == 0)
        code = CheckRecorderTopics(session, publisher, log);
    // A stop during the start skips the cycle even though every step returned 0.
    if (code == 0 && !stopRequested) {
        RunState& run = session.run();
        log.log(RunDescription(run));
        if (run.recordMode == kRecordModeStream)
            RunStreamCycle(session);
        else
            RunPollingCycle(session);
        log.log(stopRequested ? "Recording stopped" : "Recording ended: count reached");
        // Lost rows are reported per slot only after a cycle ran, each with the output path it was
        // meant for.
        for (int s = 1; s < kLinkSlots; ++s) {
            const std::uint64_t lost = session.outputFiles().troubleOf(s).rowsLost;
            if (lost > 0)
                log.log("Sensor " + std::to_string(s) + ": " + std::to_string(lost) +
                        " rows could not be written to " +
                        session.record().outputFilePath[static_cast<std::size_t>(s)] +
                        " and are lost");
        }
    }
    // The cleanup runs whatever code the start steps produced.
    reconnector.forgetAll();
    // However far the start got: a stream is stopped at the sensors, then
    // every link closed.
    CloseAllLinks(session, 1);
    // Detached before the publisher stops, so nothing more is handed to it while it drains.
    sinks.detachAll();
    // What the broker has not taken yet gets a few seconds; the rest stays
    // queued on disk for the next start.
    publisher.stop(kPublishDrainMs);
    if (code != 0)
        log.log("Recorder ends with exit code " + std::to_string(code));
    // Closed last, so the exit-code line still reaches the event file.
    log.closeFile();
    return code;
}
