/*
 * Plans and makes a run's output files in two calls that must come in order. PlanOutputFiles
 * composes and checks every active slot's path, writes names and paths into the run record, and
 * lists the files already present, each probed by LookAt for the header and a torn last row. The
 * prompts object then sets each listed file's use. MakeOutputFiles reads the paths back from the
 * run record and that list, and either creates each file with its header or continues it.
 */
#include "start/output_plan.h"

#include "acquisition/events/event_log.h"
#include "acquisition/output_file.h"
#include "acquisition/session.h"
#include "core/configuration/config_record.h"
#include "core/output/output_format.h"
#include "core/output/output_names.h"
#include "core/runtime/runtime.h"
#include "core/text/run_texts.h"
#include "core/text/texts.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>

namespace {

// How far back from the end LookAt reads to find the last row end. For example, a 10000-byte file
// with a 100-byte header is read from byte 5904 onward.
constexpr qint64 kTailWindow = 4096; // longer than any row

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

QString FileName(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// True when the two paths name the same file as written ("a/./b", "a/b");
// letter case counts, as in Linux file names.
bool SameFileAs(const std::string& a, const std::string& b)
{
    // cleanPath removes "." parts, resolves ".." and merges repeated separators on both sides
    // before the comparison.
    return QDir::cleanPath(FileName(a)).compare(QDir::cleanPath(FileName(b)), Qt::CaseSensitive) ==
           0;
}

// The text LookAt compares a file's first bytes against, joined from the pieces for this run and
// sensor.
std::string Header(const RunRecord& run, const std::string& sensorName)
{
    std::string header;
    for (const std::string& piece : OutputHeaderPieces(run, sensorName))
        header += piece;
    return header;
}

// Whether an existing file begins with the header, and the length it keeps
// after a torn last row is cut off (0 when nothing is to be cut).
void LookAt(ExistingFile& file, const std::string& header)
{
    QFile f(FileName(file.path));
    file.beginsWithHeader = false;
    file.keepLength = 0;
    // A file that cannot be opened is reported as not beginning with the header and as having
    // nothing to cut.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray start = f.read(static_cast<qint64>(header.size()));
    // A file shorter than the header, or one with other first bytes, stops here with
    // beginsWithHeader false.
    if (start.size() != static_cast<qsizetype>(header.size()) ||
        std::string(start.constData(), static_cast<std::size_t>(start.size())) != header)
        return;
    file.beginsWithHeader = true;
    const qint64 size = f.size();
    const auto headerSize = static_cast<qint64>(header.size());
    // A file that holds only the header has no rows and nothing to cut.
    if (size == headerSize)
        return;
    // Reading never starts before the end of the header, so the header's own line ends are never
    // taken for a row end.
    const qint64 from = std::max(headerSize, size - kTailWindow);
    f.seek(from);
    const QByteArray tail = f.readAll();
    // A file ending in CRLF ends with a whole row, so keepLength stays 0.
    if (tail.endsWith("\r\n"))
        return;
    const qsizetype lastEnd = tail.lastIndexOf("\r\n");
    // For example, take a 100-byte header and a 250-byte file, so the tail is read from byte 100.
    // If its last CRLF is at tail index 120, keepLength is 100+120+2 = 222 and 28 bytes are cut.
    // With no CRLF in the tail, the file is cut back to the header.
    file.keepLength = lastEnd < 0 ? headerSize : from + lastEnd + 2;
}

} // namespace

OutputPlan PlanOutputFiles(AcquisitionSession& session, const OutputSettings& settings,
                           OutputPrompts& prompts, std::vector<ExistingFile>& existing,
                           std::string& base)
{
    existing.clear();
    RunRecord& run = session.record();
    // With saving off, every slot, active or not, gets the fixed disabled text as its path, and no
    // file is looked at.
    if (run.saveData != 1) {
        for (int s = 1; s <= kSensorSlots; ++s)
            run.outputFilePath[Index(s)] = kSavingDisabledPath;
        return OutputPlan::Ready;
    }

    if (settings.manualName) {
        // The prompt fills base, and it is then passed through ManualFileNameBase before any path
        // is composed from it.
        if (!prompts.manualBase(base))
            return OutputPlan::NoFileName;
        base = ManualFileNameBase(base);
    } else {
        base =
            AutomaticFileNameBase(settings.directory, settings.parameterInFile, run.parameterValue);
    }

    // Every path is composed and checked before any is taken or looked at.
    std::array<std::string, 9> paths;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (session.slot(s).active != 1)
            continue;
        paths[Index(s)] = OutputFilePath(base, settings.sensorNames[Index(s)], settings.extension);
        // The first path longer than capacity::kPath is reported and ends the plan.
        if (paths[Index(s)].size() > capacity::kPath) {
            prompts.refused(OutputPathTooLongText(paths[Index(s)]));
            return OutputPlan::PathTooLong;
        }
    }
    for (int a = 1; a <= kSensorSlots; ++a) {
        // Each pair a < b of active slots is compared once, and the inner loop runs only while
        // slot a is active.
        for (int b = a + 1; b <= kSensorSlots && session.slot(a).active == 1; ++b) {
            if (session.slot(b).active == 1 && SameFileAs(paths[Index(a)], paths[Index(b)])) {
                prompts.refused(SharedOutputPathText(a, settings.sensorNames[Index(a)], b,
                                                     settings.sensorNames[Index(b)],
                                                     paths[Index(a)]));
                // Only the first shared pair is reported; the run record has not been changed yet.
                return OutputPlan::PathShared;
            }
        }
    }

    for (int s = 1; s <= kSensorSlots; ++s) {
        if (session.slot(s).active != 1)
            continue;
        // Only here, after every path has passed, do the run record's sensor names and paths
        // change.
        run.sensorName[Index(s)] = settings.sensorNames[Index(s)];
        run.outputFilePath[Index(s)] = paths[Index(s)];
        long long size = 0;
        // When no regular file is at the path, the slot is not listed and will be created.
        if (GetFileInfo(paths[Index(s)], size) != 1)
            continue;
        ExistingFile file;
        file.slot = s;
        file.path = paths[Index(s)];
        LookAt(file, Header(run, run.sensorName[Index(s)]));
        existing.push_back(file);
    }
    // An empty list skips the prompt entirely.
    if (!existing.empty() && !prompts.useExisting(existing))
        return OutputPlan::GivenUp;
    return OutputPlan::Ready;
}

bool MakeOutputFiles(AcquisitionSession& session, const std::vector<ExistingFile>& existing,
                     EventLog* log, std::string& failedPath)
{
    const RunRecord& run = session.record();
    // With saving off, no file is made and the call succeeds.
    if (run.saveData != 1)
        return true;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (session.slot(s).active != 1)
            continue;
        const std::string& path = run.outputFilePath[Index(s)];
        // The slot's entry in existing, if it has one; a slot without an entry, or one whose use
        // is Create, is made anew.
        const auto found = std::find_if(existing.begin(), existing.end(),
                                        [s](const ExistingFile& f) { return f.slot == s; });
        QFile file(FileName(path));
        bool ok = false;
        if (found != existing.end() && found->use == FileUse::Continue) {
            // Append keeps the file's contents, so the new rows follow the existing ones.
            ok = file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
            if (ok && found->keepLength > 0) {
                if (log != nullptr)
                    log->log("The last row of " + path + " was torn; it is cut off");
                // resize drops the bytes after keepLength, and a failed cut fails this slot.
                ok = file.resize(found->keepLength);
            }
            if (ok && log != nullptr)
                log->log("Continuing output file " + path);
        } else {
            // Truncate empties any existing file, so Create replaces whatever it held.
            ok = file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
            // A header that does not fit (a full disk) fails the start; the
            // pieces that were written are taken back.
            if (ok && !WriteOutputHeader(file, run, run.sensorName[Index(s)])) {
                file.resize(0);
                ok = false;
            }
            if (ok && log != nullptr)
                log->log("Created output file " + path);
        }
        if (!ok) {
            // Files of earlier slots stay as they were made, and later slots are not touched.
            failedPath = path;
            return false;
        }
    }
    return true;
}
