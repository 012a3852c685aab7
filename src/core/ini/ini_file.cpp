// Writing a store to a file and reading a file into a store.
#include "core/ini/ini_store.h"

#include "core/ini/ini_store_model.h"
#include "core/ini/platform/file_sync.h"
#include "core/platform/replaced_files.h"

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

int Ini_ReadFromFile(IniText store, const std::string& path)
{
    return Ini_ReadFromFile(store, path, static_cast<std::size_t>(-1));
}

int Ini_ReadFromFile(IniText store, const std::string& path, std::size_t maxBytes)
{
    if (store == nullptr)
        return kIniOutOfMemory;
    QFile file(QString::fromStdString(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return kIniCannotOpenFile;
    try {
        const bool bounded = maxBytes < static_cast<std::size_t>(INT_MAX);
        // One byte more than allowed tells a file at the bound from a larger one.
        const QByteArray bytes =
            bounded ? file.read(static_cast<qint64>(maxBytes) + 1) : file.readAll();
        if (file.error() != QFileDevice::NoError)
            return kIniCannotOpenFile;
        if (bounded && static_cast<std::size_t>(bytes.size()) > maxBytes)
            return kIniFileTooLarge;
        IniStore read;
        ParseIniText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     read);
        store->sections.reserve(store->sections.size() + read.sections.size());
        for (IniSection& section : read.sections)
            store->sections.push_back(std::move(section));
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}
