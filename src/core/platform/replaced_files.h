// Per-OS parts of replacing a file by a new one written beside it: the new
// file takes over the old one's mode and owner, a save in progress is marked
// so that no other process takes its temporary file for abandoned, and an
// abandoned temporary file of ours can be told apart and removed.
#pragma once

#include <QString>

#include <chrono>
#include <system_error>

class QFileDevice;

// Gives the open new file the permission bits and the owner (user and group)
// of the file at targetPath, when one exists there. An owner that this process
// may not give (it is not the superuser) is left as it is; the mode is still
// copied. A new file (nothing at targetPath) keeps the mode it was created
// with, less write rights for group and others.
std::error_code CopyModeAndOwner(const QString& targetPath, QFileDevice& file);

// Marks the open temporary file as a save in progress for as long as it is
// open (an advisory lock where the system has them).
void MarkSaveInProgress(QFileDevice& file);

// Removes the file at path when it is an abandoned temporary file of this
// program: a regular file (not a link), owned by this process's user, not
// open for a save in progress, unchanged for at least minimumAge, and empty or
// starting with '[' (the start of every INI text that a save writes). True
// when it was removed; anything else is left alone.
bool RemoveAbandonedTemporaryFile(const QString& path, std::chrono::seconds minimumAge);
