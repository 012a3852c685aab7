#include "acquisition/output_file.h"

#include "acquisition/file_identity.h"
#include "core/output/clock_texts.h"
#include "core/output/output_format.h"
#include "core/output/run_record.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Appends the bytes at the end of the file whole or not at all: a short write
// or a failed flush cuts the file back to the length it had before. The
// reason goes to *error, if given.
bool WriteWhole(QFile& file, const std::string& bytes, std::string* error = nullptr)
{
    // An unbuffered file appends what each write reports, no more: what a
    // failed write left is cut off by its count. A buffered file's flush
    // tells no count, so its length is taken before (a plain fstat where the
    // system has one: QFile::size() asks for more).
    const bool counted = file.openMode().testFlag(QIODevice::Unbuffered);
    std::int64_t lengthBefore = -1;
    if (!counted) {
        lengthBefore = OpenFileLength(file.handle());
        if (lengthBefore < 0)
            lengthBefore = file.size();
    }
    const auto count = static_cast<qint64>(bytes.size());
    const qint64 written = file.write(bytes.data(), count);
    if (written == count && file.flush())
        return true;
    qint64 appended = std::max<qint64>(written, 0);
    // A short write tells no reason; the rest, tried once more, does (a full
    // disk refuses it with its error).
    if (written >= 0 && written < count && file.error() == QFileDevice::NoError)
        appended += std::max<qint64>(file.write(bytes.data() + written, count - written), 0);
    if (error != nullptr)
        *error = file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                      : std::string("incomplete write");
    const qint64 length = file.size();
    if (!counted && length != lengthBefore)
        file.resize(lengthBefore);
    else if (counted && appended > 0)
        file.resize(length - appended);
    return false;
}

// Files kept open for appending, by path. Before every write the path is
// looked up again: when it names another file than the one kept open (the
// file was renamed, removed or replaced), the kept one is closed and the file
// at the path opened (created if missing). A file found empty (made anew, or
// emptied by another program) gets the header first, when the writer gives
// one. Where the system cannot tell which file a path names, a file is opened
// for each write.
constexpr std::size_t kMaxKeptFiles = 16;

} // namespace

struct AppendedFiles::KeptFile {
    std::string path;
    std::unique_ptr<QFile> file;
    FileIdentity identity;
};

AppendedFiles::AppendedFiles() = default;

AppendedFiles::~AppendedFiles() = default;

void AppendedFiles::forget(const std::string& path)
{
    files_.erase(std::remove_if(files_.begin(), files_.end(),
                                [&](const KeptFile& kept) { return kept.path == path; }),
                 files_.end());
}

// The file at the path, open for appending, or nullptr with the reason in
// *error. A file that is empty gets the header first, when one is given.
AppendedFiles::KeptFile* AppendedFiles::fileToAppendTo(const std::string& path, std::string* error,
                                                       const std::string& header, AppendNote& note)
{
    auto& files = files_;
    const auto kept =
        std::find_if(files.begin(), files.end(), [&](const KeptFile& k) { return k.path == path; });
    KeptFile* found = nullptr;
    if (kept != files.end()) {
        if (kept->identity.sameAs(IdentityAtPath(path))) {
            found = &*kept;
        } else {
            note.moved = true;
            files.erase(kept);
        }
    }
    if (found == nullptr) {
        auto file = std::make_unique<QFile>(
            QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
        if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
            if (error != nullptr)
                *error = file->errorString().toStdString();
            return nullptr;
        }
        if (files.size() >= kMaxKeptFiles)
            files.erase(files.begin()); // the longest kept
        const FileIdentity identity = IdentityOfOpenFile(file->handle());
        files.push_back({path, std::move(file), identity});
        found = &files.back();
    }
    if (!header.empty()) {
        std::int64_t length = OpenFileLength(found->file->handle());
        if (length < 0)
            length = found->file->size();
        if (length == 0) {
            if (!WriteWhole(*found->file, header, error)) {
                forget(path);
                return nullptr;
            }
            note.begun = true;
        }
    }
    return found;
}

bool WriteOutputHeader(QFile& file, const RunRecord& run, const std::string& runSensorName)
{
    for (const std::string& piece : OutputHeaderPieces(run, runSensorName)) {
        if (!WriteWhole(file, piece))
            return false;
    }
    return true;
}

bool AppendedFiles::append(const std::string& path, const std::string& bytes, std::string* error,
                           const std::string& header, AppendNote* note)
{
    AppendNote found;
    KeptFile* kept = fileToAppendTo(path, error, header, found);
    if (note != nullptr)
        *note = found;
    if (kept == nullptr)
        return false;
    const bool written = WriteWhole(*kept->file, bytes, error);
    // After a failed write, or where the file cannot be told again, it is
    // closed: the next write opens it anew.
    if (!written || !kept->identity.known)
        forget(path);
    return written;
}

void AppendedFiles::closeAll()
{
    files_.clear();
}

void AppendOutputRow(AppendedFiles& files, const RunRecord& run, const std::string& outputFilePath,
                     const std::array<std::int16_t, 16>& values,
                     std::chrono::system_clock::time_point time)
{
    if (run.saveData != 1)
        return;
    files.append(outputFilePath, OutputRowBytes(run, values, time), nullptr);
}

std::string OutputRowBytes(const RunRecord& run, const std::array<std::int16_t, 16>& values,
                           std::chrono::system_clock::time_point time)
{
    const ClockTexts stamp = LocalClockTexts(time);
    return OutputRowText(run, values, stamp.date, stamp.time);
}

void AppendOutputRowBytes(std::string& out, const RunRecord& run,
                          const std::array<std::int16_t, 16>& values,
                          std::chrono::system_clock::time_point time)
{
    const ClockTexts& stamp = LocalClockTexts(time);
    AppendOutputRowText(out, run, values, stamp.date, stamp.time);
}
