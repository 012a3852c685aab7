#include "acquisition/file_identity.h"

// A file kept open here would block renaming and removing it, so no identity
// is told: a file kept for appending is opened anew for every write.
FileIdentity IdentityOfOpenFile(int /*handle*/)
{
    return {};
}

FileIdentity IdentityAtPath(const std::string& /*path*/)
{
    return {};
}

std::int64_t OpenFileLength(int /*handle*/)
{
    return -1;
}
