/*
 * Runs fsync on the open file's handle, retrying while a signal interrupts it; any other failure
 * comes back as errno in an error code.
 */
#include "core/ini/platform/file_sync.h"

#include <QFileDevice>

#include <cerrno>
#include <unistd.h>

std::error_code SyncFileToDisk(QFileDevice& file)
{
    const int fd = file.handle();
    if (fd < 0)
        return std::make_error_code(std::errc::bad_file_descriptor);
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return {errno, std::generic_category()};
    return {};
}
