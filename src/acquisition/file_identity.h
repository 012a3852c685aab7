// Which file a path or an open file is, so that a file kept open for appending
// can tell that its path now names another file (renamed, removed, replaced).
#pragma once

#include <cstdint>
#include <string>

struct FileIdentity {
    bool known = false; // false: no file there, or this system cannot tell
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool sameAs(const FileIdentity& other) const
    {
        return known && other.known && device == other.device && inode == other.inode;
    }
};

// The file open under the native handle (QFile::handle()).
FileIdentity IdentityOfOpenFile(int handle);
// The file the path names now.
FileIdentity IdentityAtPath(const std::string& path);
// The length of the file open under the native handle, or -1 where this
// system does not tell it this way (QFile::size() then does).
std::int64_t OpenFileLength(int handle);
