// Writing a store to a file and reading a file into a store.
#include "core/ini/ini_store.h"

#include "core/ini/ini_store_model.h"
#include "core/ini/platform/file_sync.h"
#include "core/platform/replaced_files.h"
#include "core/platform/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <filesystem>
#include <new>

namespace {

constexpr int kLastTemporaryNumber = 999;
constexpr int kMaxRefusedNames = 100;
// A temporary file unchanged for this long, not open for a save and ours, was
// left by a save that never ended (a killed process, a power loss).
constexpr std::chrono::seconds kAbandonedAfter{300};

std::filesystem::path FileSystemPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

int StatusFromError(const std::error_code& error)
{
    if (!error)
        return kIniOk;
    if (error == std::errc::no_space_on_device)
        return kIniDiskFull;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system)
        return kIniAccessDenied;
    if (error == std::errc::not_enough_memory)
        return kIniOutOfMemory;
    return kIniWriteError;
}

int StatusFromFileError(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::NoError: return kIniOk;
    case QFileDevice::ResourceError: return kIniDiskFull; // Qt's report of ENOSPC
    case QFileDevice::PermissionsError: return kIniAccessDenied;
    default: return kIniWriteError;
    }
}

// The target must be writable: an existing file opens for update (its content
// untouched), a missing one can be created (the probe is removed again).
int CheckTargetWritable(const QString& target)
{
    if (target.isEmpty())
        return kIniAccessDenied;
    QFile file(target);
    if (QFileInfo::exists(target))
        return file.open(QIODevice::ReadWrite) ? kIniOk : kIniAccessDenied;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return kIniAccessDenied;
    file.close();
    return file.remove() ? kIniOk : kIniAccessDenied;
}

// Removes the temporary files in the directory that saves killed before their
// end have left behind; files of a save in progress and files that are not
// ours stay.
void RemoveAbandonedTemporaryFiles(const QDir& directory)
{
    static const QRegularExpression ours(QStringLiteral("^ini\\$\\$(0|[1-9][0-9]{0,2})\\.CVI$"));
    const QStringList names = directory.entryList({QStringLiteral("ini$$*.CVI")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (ours.match(name).hasMatch())
            RemoveAbandonedTemporaryFile(directory.filePath(name), kAbandonedAfter);
    }
}

// Creates "ini$$N.CVI" with the lowest free N in the directory, exclusively, so
// that no other file is ever overwritten or followed through a link, and marks
// it as a save in progress.
int CreateTemporaryFile(const QDir& directory, QFile& file)
{
    RemoveAbandonedTemporaryFiles(directory);
    int refused = 0;
    for (int number = 0; number <= kLastTemporaryNumber; ++number) {
        const QString name = directory.filePath(QStringLiteral("ini$$%1.CVI").arg(number));
        if (QFileInfo::exists(name))
            continue;
        file.setFileName(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            MarkSaveInProgress(file);
            return kIniOk;
        }
        if (QFileInfo::exists(name))
            continue; // taken in the meantime
        if (++refused == kMaxRefusedNames)
            break;
    }
    return refused > 0 ? kIniTempCreateFailed : kIniTempNamesTaken;
}

// Removes the temporary file unless it was renamed over the target.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(QFile& file) : file_(file) {}
    ~TemporaryFileGuard()
    {
        if (!renamed_)
            file_.remove(); // closes it first
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void markRenamed() { renamed_ = true; }

private:
    QFile& file_;
    bool renamed_ = false;
};

int WriteWhole(QFile& file, const std::string& text)
{
    const auto size = static_cast<qint64>(text.size());
    const qint64 written = file.write(text.data(), size);
    if (written == size)
        return kIniOk;
    if (written >= 0)
        return kIniDiskFull; // a short write on a regular file: no room left
    const int status = StatusFromFileError(file);
    return status != kIniOk ? status : kIniWriteError;
}

int CloseChecked(QFile& file)
{
    file.close();
    return StatusFromFileError(file);
}

int WriteThroughTemporaryFile(const std::string& text, const QString& target)
{
    // Never written through a link to a device, never waiting on a FIFO: such
    // a target counts as one that cannot be written.
    if (!IsReplaceableByASave(target.toStdString()))
        return kIniAccessDenied;
    int status = CheckTargetWritable(target);
    if (status != kIniOk)
        return status;
    QFile temporary;
    status = CreateTemporaryFile(QFileInfo(target).absoluteDir(), temporary);
    if (status != kIniOk)
        return status;
    TemporaryFileGuard guard(temporary);
    // The replaced file keeps its mode and owner; given before any byte is
    // written, so that the text is never readable by more than the old file.
    status = StatusFromError(CopyModeAndOwner(target, temporary));
    if (status == kIniOk)
        status = WriteWhole(temporary, text);
    if (status == kIniOk)
        status = StatusFromError(SyncFileToDisk(temporary));
    if (status == kIniOk)
        status = CloseChecked(temporary);
    if (status != kIniOk)
        return status;
    std::error_code error;
    std::filesystem::rename(FileSystemPath(temporary.fileName()), FileSystemPath(target), error);
    if (error)
        return StatusFromError(error);
    guard.markRenamed();
    return kIniOk;
}

} // namespace

int Ini_WriteToFile(IniText store, const std::string& path)
{
    if (store == nullptr)
        return kIniOutOfMemory;
    try {
        return WriteThroughTemporaryFile(FormatIniText(*store), QString::fromStdString(path));
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

namespace {

int StatusOf(SettingsFileOutcome outcome)
{
    switch (outcome) {
    case SettingsFileOutcome::Read: return kIniOk;
    case SettingsFileOutcome::NotRegular: return kIniNotRegularFile;
    case SettingsFileOutcome::LinkOutOfFolder: return kIniLinkOutOfFolder;
    case SettingsFileOutcome::TooLarge: return kIniFileTooLarge;
    case SettingsFileOutcome::Missing:
    case SettingsFileOutcome::Unreadable: break;
    }
    return kIniCannotOpenFile;
}

int ReadIntoStore(IniText store, const std::string& path, std::size_t maxBytes,
                  SettingsFilePlace place, bool* openToOthers, bool detailed)
{
    if (store == nullptr)
        return kIniOutOfMemory;
    try {
        const SettingsFileBytes file = ReadSettingsFile(path, maxBytes, place);
        if (openToOthers != nullptr)
            *openToOthers = file.openToOthers;
        if (file.outcome != SettingsFileOutcome::Read) {
            const int status = StatusOf(file.outcome);
            // Without details a file that is not read is one that does not open.
            return detailed || status == kIniFileTooLarge ? status : kIniCannotOpenFile;
        }
        IniStore read;
        ParseIniText(file.bytes, read);
        store->sections.reserve(store->sections.size() + read.sections.size());
        for (IniSection& section : read.sections)
            store->sections.push_back(std::move(section));
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

} // namespace

int Ini_ReadFromFile(IniText store, const std::string& path)
{
    return Ini_ReadFromFile(store, path, kIniDefaultFileLimit);
}

int Ini_ReadFromFile(IniText store, const std::string& path, std::size_t maxBytes)
{
    return ReadIntoStore(store, path, maxBytes, SettingsFilePlace::Anywhere, nullptr, false);
}

int Ini_ReadProgramFile(IniText store, const std::string& path, std::size_t maxBytes,
                        bool* openToOthers)
{
    return ReadIntoStore(store, path, maxBytes, SettingsFilePlace::InItsFolder, openToOthers, true);
}

std::string IniReadProblem(const std::string& path, int status, std::size_t maxBytes)
{
    switch (status) {
    case kIniOk: return {};
    case kIniNotRegularFile: return path + " is not a regular file; it is not read.";
    case kIniLinkOutOfFolder:
        return path + " is a link to a file in another folder; it is not read.";
    case kIniFileTooLarge:
        return path + " is larger than " + std::to_string(maxBytes / 1024) +
               " KiB; it is not read.";
    case kIniOutOfMemory: return path + " is not read: out of memory.";
    default: break;
    }
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists())
        return {};
    if (!file.isFile())
        return IniReadProblem(path, kIniNotRegularFile, maxBytes);
    return path + " can not be read.";
}
