/*
 * Runs the recorder's start steps, each wrapping a shared start step in a local class that
 * overrides that step's prompt interface. The shared code decides the flow, and the recorder only
 * supplies answers: command-line values where a window would ask, and events where it would show a
 * message. Each step returns 0 or a recorder exit code after writing its reason. RunSensorName
 * gives the slot names that output planning and connection events use.
 */
#include "recorder/recorder_start.h"

#include "acquisition/events/event_log.h"
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "acquisition/session.h"
#include "core/output/output_format.h"
#include "core/output/output_names.h"
#include "core/output/run_record.h"
#include "core/runtime/runtime.h"
#include "core/text/run_texts.h"
#include "core/text/texts.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/slot_transport.h"
#include "recorder/exit_codes.h"
#include "start/connect_slots.h"
#include "start/output_plan.h"
#include "start/run_settings.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

namespace {

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

} // namespace

// Slots count from 1 while record.sensors counts from 0, so slot 1 reads sensors[0]. The name is
// cut to the sensor name capacity.
std::string RunSensorName(const ConfigRecord& record, int slot)
{
    return CutToCapacity(record.sensors[Index(slot - 1)].name, capacity::kSensorName);
}

int TakeProductParametersFrom(AcquisitionSession& session, EventLog& log,
                              const ConfigRecord& record, const RecorderOptions& options)
{
    // The recorder's answers: values 6 to 10 from --param; a missing or
    // refused value is an event and gives the start up.
    class RecorderParameterPrompts final : public ParameterPrompts {
    public:
        RecorderParameterPrompts(EventLog& log, const RecorderOptions& options)
            : log_(log), options_(options)
        {
        }
        // Answers come only from --param. A missing one writes how to give it and fails the step,
        // and a given one is cut to the parameter text capacity.
        bool askValue(int n, const std::string& question, std::string& value) override
        {
            const auto answer = options_.parameters.find(n);
            if (answer == options_.parameters.end()) {
                log_.log("Parameter " + std::to_string(n) + " (" + question +
                         ") needs a value: give it with --param " + std::to_string(n) + "=VALUE");
                return false;
            }
            value = CutToCapacity(answer->second, capacity::kParameterText);
            return true;
        }
        // Returning false refuses the start for any forbidden value, whatever the asked flag says.
        bool forbidden(int n, bool /*asked*/) override
        {
            log_.log(ForbiddenParameterText(n));
            return false;
        }
        void notEnabled(int n) override
        {
            // Only a --param actually given for a disabled parameter writes an event; otherwise
            // nothing is written.
            if (options_.parameters.count(n) != 0)
                log_.log("Parameter " + std::to_string(n) +
                         " is not enabled in the configuration; --param " + std::to_string(n) +
                         " is ignored");
        }

    private:
        EventLog& log_;
        const RecorderOptions& options_;
    };
    RecorderParameterPrompts prompts(log, options);
    // The shared step's false becomes kExitParameter, and its reason has already been written by
    // the prompts.
    return TakeProductParametersFrom(session, record, prompts) ? 0 : kExitParameter;
}

int ConnectSensors(AcquisitionSession& session, EventLog& log, const ConfigRecord& record,
                   bool requireAll, std::array<bool, 9>& failed)
{
    // The recorder's answers: a sensor that does not answer is an event, and
    // the run goes on without it unless every sensor is required.
    class RecorderStartPrompts final : public StartPrompts {
    public:
        RecorderStartPrompts(EventLog& log, const ConfigRecord& record, bool requireAll)
            : log_(log), record_(record), requireAll_(requireAll)
        {
        }
        // Each failed slot writes one event with the link error appended in parentheses when there
        // is one. true lets the run go on without that sensor, and false (with requireAll) ends
        // the start.
        bool goOnWithout(int slot, const std::string& linkError) override
        {
            std::string text = ConnectionFailureText(RunSensorName(record_, slot));
            if (!linkError.empty())
                text += " (" + linkError + ")";
            log_.log(text);
            return !requireAll_;
        }

    private:
        EventLog& log_;
        const ConfigRecord& record_;
        bool requireAll_;
    };
    RecorderStartPrompts prompts(log, record, requireAll);
    // A link that did not open is not waited for.
    if (!ConnectSlots(session, prompts, {false}, failed)) {
        // This is written once after the shared step refuses, following the per-sensor event.
        log.log(kRecordingAbortedText);
        return kExitSensor;
    }
    return 0;
}

int PrepareOutputFiles(AcquisitionSession& session, EventLog& log, const ConfigRecord& record,
                       const RecorderOptions& options)
{
    // The recorder's answers: manual names from --output-file, refusals as
    // events; an existing file is continued when it begins with this run's
    // header, replaced only with --replace.
    class RecorderOutputPrompts final : public OutputPrompts {
    public:
        RecorderOutputPrompts(EventLog& log, const RecorderOptions& options)
            : log_(log), options_(options)
        {
        }
        bool manualBase(std::string& base) override
        {
            // Without --output-file two events are written, the request and the common
            // no-file-name text, and no base is given.
            if (options_.outputBase.empty()) {
                log_.log("The configuration asks for manual file names: give the file with "
                         "--output-file PATH");
                log_.log(kNoFileNameText);
                return false;
            }
            base = options_.outputBase;
            return true;
        }
        void refused(const std::string& text) override { log_.log(text); }
        // Decides every existing file in one pass. A file beginning with this run's header is
        // continued, and any other is overwritten only with --replace. The first file that is
        // neither returns false at once, and decisions already set on earlier files stay as they
        // are.
        bool useExisting(std::vector<ExistingFile>& files) override
        {
            for (ExistingFile& file : files) {
                if (file.beginsWithHeader) {
                    file.use = FileUse::Continue;
                } else if (options_.replace) {
                    file.use = FileUse::Create;
                } else {
                    log_.log("The output file exists and does not begin with the header of "
                             "this run: " +
                             file.path +
                             " (move it away, or start with --replace to overwrite it)");
                    return false;
                }
            }
            return true;
        }

    private:
        EventLog& log_;
        const RecorderOptions& options_;
    };

    const OutputFileSettings& output = record.output;
    OutputSettings settings;
    // The record's fields are copied into the shared plan settings. parameterInFile shifts by one:
    // record index 0 holds parameter 1, while settings index n holds parameter n.
    settings.manualName = output.manualName == 1;
    settings.extension = CutToCapacity(output.extension, capacity::kFileExtension);
    settings.directory = CutToCapacity(output.directory, capacity::kOutputDirectory);
    for (int n = 1; n <= kProductParameters; ++n)
        settings.parameterInFile[Index(n)] = output.parameterInFile[Index(n - 1)];
    for (int s = 1; s <= kSensorSlots; ++s)
        settings.sensorNames[Index(s)] = RunSensorName(record, s);

    RecorderOutputPrompts prompts(log, options);
    std::vector<ExistingFile> existing;
    std::string base;
    switch (PlanOutputFiles(session, settings, prompts, existing, base)) {
    case OutputPlan::Ready: break;
    // A missing manual name counts as a configuration problem. A path that is too long, shared by
    // two files, or given up counts as a refused output path.
    case OutputPlan::NoFileName: return kExitConfiguration;
    case OutputPlan::PathTooLong:
    case OutputPlan::PathShared:
    case OutputPlan::GivenUp: return kExitOutputRefused;
    }
    // No file to name, but the sensors keep their names (the publisher's topics).
    if (session.record().saveData != 1)
        for (int s = 1; s <= kSensorSlots; ++s)
            if (session.slot(s).active == 1)
                session.record().sensorName[Index(s)] = settings.sensorNames[Index(s)];
    // MakeOutputFiles gets the event log and reports the file it could not make in failed and the
    // reason in reason. The event joins both after the common cannot-create text.
    std::string failed;
    std::string reason;
    if (!MakeOutputFiles(session, existing, &log, failed, &reason)) {
        log.log(std::string(kCannotCreateText) + " " + failed + ": " + reason);
        return kExitOutputFailed;
    }
    return 0;
}
