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

#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPanelValueParameters = 5; // 1..5 from the configuration, 6..10 answered
constexpr qint64 kTailWindow = 4096;     // longer than any row

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

QString FileName(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string Header(const RunRecord& run, const std::string& sensorName)
{
    std::string header;
    for (const std::string& piece : OutputHeaderPieces(run, sensorName))
        header += piece;
    return header;
}

enum class FileUse { Create, Continue };

// How an existing file is used: continued when it begins with the header;
// its length after a torn last row is cut off (0 when nothing is to be cut).
bool BeginsWithHeader(const std::string& path, const std::string& header, qint64& keepLength)
{
    QFile file(FileName(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(static_cast<qint64>(header.size()));
    if (start.size() != static_cast<qsizetype>(header.size()) ||
        std::string(start.constData(), static_cast<std::size_t>(start.size())) != header)
        return false;
    keepLength = 0;
    const qint64 size = file.size();
    const auto headerSize = static_cast<qint64>(header.size());
    if (size == headerSize)
        return true;
    const qint64 from = std::max(headerSize, size - kTailWindow);
    file.seek(from);
    const QByteArray tail = file.readAll();
    if (tail.endsWith("\r\n"))
        return true;
    const qsizetype lastEnd = tail.lastIndexOf("\r\n");
    keepLength = lastEnd < 0 ? headerSize : from + lastEnd + 2;
    return true;
}

} // namespace

std::string RunSensorName(const ConfigRecord& record, int slot)
{
    return CutToCapacity(record.sensors[Index(slot - 1)].name, capacity::kSensorName);
}

void TakeRunSettingsFrom(AcquisitionSession& session, const ConfigRecord& record)
{
    RunState& run = session.run();
    run.recordMode = record.recordMode.mode;
    run.recordInterval = record.recordMode.interval;
    run.recordCount = record.recordMode.count;
    for (int s = 1; s <= kSensorSlots; ++s) {
        const SensorSettings& sensor = record.sensors[Index(s - 1)];
        SlotLink& link = session.slot(s);
        link.active = sensor.enable;
        link.protocol = sensor.protocol;
        link.comPort = sensor.comPort;
        link.baudRateIndex = sensor.baudRateIndex;
        link.ipAddress = CutToCapacity(sensor.ipAddress, capacity::kIpAddress);
        link.portNumber =
            PortNumberFromText(CutToCapacity(sensor.portNumber, capacity::kPortNumber));
    }
    for (SlotLink& link : session.links().slot)
        link.sampleCount = 0.0;
    RunRecord& out = session.record();
    out.saveData = record.output.saveData;
    for (int n = 1; n <= kDataValues; ++n)
        out.dataSave[Index(n)] = record.output.dataSave[Index(n - 1)];
}

int TakeProductParametersFrom(AcquisitionSession& session, EventLog& log,
                              const ConfigRecord& record, const RecorderOptions& options)
{
    RunRecord& run = session.record();
    for (int n = 1; n <= kProductParameters; ++n) {
        const ProductParameter& parameter = record.parameters[Index(n - 1)];
        run.parameterEnable[Index(n)] = parameter.enable;
        const std::string text = CutToCapacity(parameter.text, capacity::kParameterText);
        if (n <= kPanelValueParameters)
            run.parameterValue[Index(n)] = text;
        else
            run.parameterText[Index(n)] = text;
    }
    for (int n = 1; n <= kProductParameters; ++n) {
        std::string& value = run.parameterValue[Index(n)];
        if (run.parameterEnable[Index(n)] != 1) {
            value.clear();
            if (options.parameters.count(n) != 0)
                log.log("Parameter " + std::to_string(n) +
                        " is not enabled in the configuration; --param " + std::to_string(n) +
                        " is ignored");
            continue;
        }
        if (n > kPanelValueParameters) {
            const auto answer = options.parameters.find(n);
            if (answer == options.parameters.end()) {
                log.log("Parameter " + std::to_string(n) + " (" + run.parameterText[Index(n)] +
                        ") needs a value: give it with --param " + std::to_string(n) + "=VALUE");
                return kExitParameter;
            }
            value = CutToCapacity(answer->second, capacity::kParameterText);
        }
        if (HasForbiddenFileNameCharacter(value)) {
            log.log(ForbiddenParameterText(n));
            return kExitParameter;
        }
    }
    return 0;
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
        log.log(kRecordingAbortedText);
        return kExitSensor;
    }
    return 0;
}

int PrepareOutputFiles(AcquisitionSession& session, EventLog& log, const ConfigRecord& record,
                       const RecorderOptions& options)
{
    RunRecord& run = session.record();
    if (run.saveData != 1) {
        for (int s = 1; s <= kSensorSlots; ++s)
            run.outputFilePath[Index(s)] = "Data saving is disabled";
        return 0;
    }

    const OutputFileSettings& output = record.output;
    const std::string extension = CutToCapacity(output.extension, capacity::kFileExtension);
    std::string base;
    if (output.manualName == 1) {
        if (options.outputBase.empty()) {
            log.log("The configuration asks for manual file names: give the file with "
                    "--output-file PATH");
            log.log(kNoFileNameText);
            return kExitConfiguration;
        }
        base = ManualFileNameBase(options.outputBase);
    } else {
        std::array<int, 11> inFile{};
        for (int n = 1; n <= kProductParameters; ++n)
            inFile[Index(n)] = output.parameterInFile[Index(n - 1)];
        base = AutomaticFileNameBase(CutToCapacity(output.directory, capacity::kOutputDirectory),
                                     inFile, run.parameterValue);
    }

    // Every file is looked at before any is touched.
    std::array<FileUse, 9> use{};
    std::array<qint64, 9> keep{};
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (session.slot(s).active != 1)
            continue;
        const std::string name = RunSensorName(record, s);
        const std::string path = OutputFilePath(base, name, extension);
        if (path.size() > capacity::kPath) {
            log.log(OutputPathTooLongText(path));
            return kExitOutputRefused;
        }
        for (int t = 1; t < s; ++t) {
            if (session.slot(t).active == 1 && run.outputFilePath[Index(t)] == path) {
                log.log(SharedOutputPathText(t, run.sensorName[Index(t)], s, name, path));
                return kExitOutputRefused;
            }
        }
        run.sensorName[Index(s)] = name;
        run.outputFilePath[Index(s)] = path;
        use[Index(s)] = FileUse::Create;
        long long size = 0;
        if (GetFileInfo(path, size) != 1)
            continue;
        if (BeginsWithHeader(path, Header(run, name), keep[Index(s)])) {
            use[Index(s)] = FileUse::Continue;
        } else if (!options.replace) {
            log.log("The output file exists and does not begin with the header of this run: " +
                    path + " (move it away, or start with --replace to overwrite it)");
            return kExitOutputRefused;
        }
    }

    for (int s = 1; s <= kSensorSlots; ++s) {
        if (session.slot(s).active != 1)
            continue;
        const std::string& path = run.outputFilePath[Index(s)];
        QFile file(FileName(path));
        bool ok = false;
        if (use[Index(s)] == FileUse::Continue) {
            ok = file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
            if (ok && keep[Index(s)] > 0) {
                log.log("The last row of " + path + " was torn; it is cut off");
                ok = file.resize(keep[Index(s)]);
            }
            if (ok)
                log.log("Continuing output file " + path);
        } else {
            const std::string header = Header(run, run.sensorName[Index(s)]);
            ok = file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
            if (ok)
                ok = WriteOutputHeader(file, run, run.sensorName[Index(s)]) &&
                     file.size() == static_cast<qint64>(header.size());
            if (ok)
                log.log("Created output file " + path);
        }
        if (!ok) {
            log.log(std::string(kCannotCreateText) + " " + path);
            return kExitOutputFailed;
        }
    }
    return 0;
}
