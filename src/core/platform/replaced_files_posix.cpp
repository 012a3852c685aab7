#include "core/platform/replaced_files.h"

#include "core/platform/file_descriptor_posix.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

bool StartsLikeAnIniText(int fd)
{
    char first = 0;
    const ssize_t got = ::pread(fd, &first, 1, 0);
    return got == 0 || (got == 1 && first == '[');
}

} // namespace

std::error_code CopyModeAndOwner(const QString& targetPath, QFileDevice& file)
{
    const int fd = file.handle();
    if (fd < 0)
        return std::make_error_code(std::errc::bad_file_descriptor);
    struct stat target = {};
    if (::stat(QFile::encodeName(targetPath).constData(), &target) != 0) {
        if (errno != ENOENT)
            return LastError();
        // A new file: writable by its owner only, whatever the umask allows.
        struct stat created = {};
        if (::fstat(fd, &created) != 0 || ::fchmod(fd, created.st_mode & 07755) != 0)
            return LastError();
        return {};
    }
    if (!S_ISREG(target.st_mode))
        return std::make_error_code(std::errc::operation_not_permitted);
    if (::fchown(fd, target.st_uid, target.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0) {
        // Not ours to give: the new file keeps this process's user and group.
    }
    if (::fchmod(fd, target.st_mode & 07777) != 0)
        return LastError();
    return {};
}

void MarkSaveInProgress(QFileDevice& file)
{
    const int fd = file.handle();
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB); // a new file: nobody else holds it
}

bool RemoveAbandonedTemporaryFile(const QString& path, std::chrono::seconds minimumAge)
{
    const QByteArray name = QFile::encodeName(path);
    const FileDescriptor fd(
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    struct stat opened = {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != ::geteuid() || opened.st_nlink != 1)
        return false;
    if (std::time(nullptr) - opened.st_mtime < minimumAge.count())
        return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false; // a save in progress holds it
    if (!StartsLikeAnIniText(fd.get()))
        return false;
    // Still the same file under that name: nobody replaced it meanwhile.
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return false;
    return ::unlink(name.constData()) == 0;
}
