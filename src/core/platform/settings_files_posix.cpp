/*
 * Reads settings files in three steps: stat, then open, then fstat. The stat call refuses anything
 * that is not a regular file before open could block on a FIFO or act on a device. The file is
 * opened non-blocking and checked again with fstat, because the path may have changed in between.
 * For InItsFolder files, a symlink is accepted only when realpath puts its target beside the link
 * and that target is the very device and inode that was opened. The read then runs in blocking
 * mode into a buffer one byte past the size, so a file that grew past maxBytes comes out as
 * TooLarge.
 */
#include "core/platform/settings_files.h"

#include "core/platform/file_descriptor_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Examples: "cfg/a.ini" gives "cfg", "a.ini" gives ".", and "/a.ini" gives "/".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Returns an empty string when realpath fails (a missing part, a loop, a name too long), and
// callers treat empty as a refusal.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The link at path leads to the opened file, and that file lies in the
// folder that holds the link.
bool LinkStaysInItsFolder(const std::string& path, const struct stat& opened)
{
    // With "cfg/a.ini" linking to "b.ini", both sides resolve to the same folder and the link
    // passes, while a link to "../other/a.ini" fails. The dev and inode comparison catches a link
    // that was re-pointed after the open.
    const std::string target = RealPath(path);
    const std::string folder = RealPath(FolderOf(path));
    if (target.empty() || folder.empty() || FolderOf(target) != folder)
        return false;
    struct stat named = {};
    return ::stat(target.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// With error 0, reason stays empty. Otherwise reason holds the system's text for that errno.
SettingsFileBytes Failed(SettingsFileOutcome outcome, int error = 0)
{
    SettingsFileBytes result;
    result.outcome = outcome;
    if (error != 0)
        result.reason = std::strerror(error);
    return result;
}

} // namespace

SettingsFileBytes ReadSettingsFile(const std::string& path, std::size_t maxBytes,
                                   SettingsFilePlace place)
{
    // An empty path counts as Missing without any system call.
    if (path.empty())
        return Failed(SettingsFileOutcome::Missing);
    // Asked before opening: opening a device or a FIFO may wait or act.
    struct stat named = {};
    if (::stat(path.c_str(), &named) != 0)
        return errno == ENOENT ? Failed(SettingsFileOutcome::Missing)
                               : Failed(SettingsFileOutcome::Unreadable, errno);
    if (!S_ISREG(named.st_mode))
        return Failed(SettingsFileOutcome::NotRegular);
    // Without blocking and checked again on what was opened: it may have been
    // swapped for something else in between.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return Failed(SettingsFileOutcome::Unreadable, errno);
    struct stat opened = {};
    if (::fstat(fd.get(), &opened) != 0)
        return Failed(SettingsFileOutcome::Unreadable, errno);
    if (!S_ISREG(opened.st_mode))
        return Failed(SettingsFileOutcome::NotRegular);
    struct stat link = {};
    if (place == SettingsFilePlace::InItsFolder && ::lstat(path.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode) && !LinkStaysInItsFolder(path, opened))
        return Failed(SettingsFileOutcome::LinkOutOfFolder);
    // The comparison is done unsigned, since st_size is a signed off_t.
    if (static_cast<unsigned long long>(opened.st_size) > maxBytes)
        return Failed(SettingsFileOutcome::TooLarge);

    SettingsFileBytes result;
    // Any group or other permission bit counts: mode 0640 gives true, 0600 gives false.
    result.openToOthers = (opened.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    // Clears O_NONBLOCK for the read itself. If F_GETFL fails, the flags stay as they were opened.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    // The size may have changed since fstat: read one byte past the bound.
    result.bytes.resize(static_cast<std::size_t>(opened.st_size) + 1);
    std::size_t got = 0;
    // Worked example with maxBytes 1000. If st_size is 100, the buffer is 101 bytes and an
    // unchanged file ends at got 100. If the file grew, 101 bytes fill the buffer, it grows to
    // min(1001, 4298) = 1001, and once 1001 bytes are read the check above returns TooLarge.
    for (;;) {
        if (got == result.bytes.size()) {
            if (got > maxBytes)
                return Failed(SettingsFileOutcome::TooLarge);
            result.bytes.resize(std::min(maxBytes + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd.get(), result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            // A read interrupted by a signal is simply retried.
            if (errno == EINTR)
                continue;
            return Failed(SettingsFileOutcome::Unreadable, errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes)
        return Failed(SettingsFileOutcome::TooLarge);
    // Drops the spare byte and any unused growth, leaving only what was read.
    result.bytes.resize(got);
    result.outcome = SettingsFileOutcome::Read;
    return result;
}

// Uses lstat so the link itself is seen first, then stat for its target. A failure other than
// ENOENT, such as a denied folder, counts as not replaceable.
bool IsReplaceableByASave(const std::string& path)
{
    struct stat named = {};
    if (::lstat(path.c_str(), &named) != 0)
        return errno == ENOENT;
    if (S_ISREG(named.st_mode))
        return true;
    if (!S_ISLNK(named.st_mode))
        return false;
    struct stat target = {};
    if (::stat(path.c_str(), &target) != 0)
        return errno == ENOENT; // a dangling link: the save replaces the link
    return S_ISREG(target.st_mode);
}
