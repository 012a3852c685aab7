#include "core/platform/replaced_files.h"

#include <QDateTime>
#include <QFileDevice>
#include <QFileInfo>

#include <windows.h>

// Files on Windows take their access rights from the folder they are created
// in; the new file's rights are those a file created there gets.
std::error_code CopyModeAndOwner(const QString& /*targetPath*/, QFileDevice& /*file*/)
{
    return {};
}

// An open save is seen by its open handle: the check below opens the file
// without sharing, which fails while anyone has it open.
void MarkSaveInProgress(QFileDevice& /*file*/) {}

bool RemoveAbandonedTemporaryFile(const QString& path, std::chrono::seconds minimumAge)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    if (info.lastModified().secsTo(QDateTime::currentDateTime()) < minimumAge.count())
        return false;
    const std::wstring name = path.toStdWString();
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false; // open for a save in progress, or not ours to open
    char first = 0;
    DWORD got = 0;
    const bool iniText =
        ::ReadFile(handle, &first, 1, &got, nullptr) != 0 && (got == 0 || first == '[');
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    const bool removed =
        iniText && ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                                sizeof(disposition)) != 0;
    ::CloseHandle(handle);
    return removed;
}
