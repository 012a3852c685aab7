/*
 * Identifies files by their device and inode numbers from fstat or stat, so that a file held open
 * and the file now at a path can be compared; any failure gives a default identity or a length of
 * -1.
 */
#include "acquisition/file_identity.h"

#include <sys/stat.h>

namespace {

FileIdentity FromStat(const struct stat& info)
{
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace

FileIdentity IdentityOfOpenFile(int handle)
{
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0)
        return {};
    return FromStat(info);
}

FileIdentity IdentityAtPath(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return FromStat(info);
}

std::int64_t OpenFileLength(int handle)
{
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}
