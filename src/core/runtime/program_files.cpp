// The elapsed-time clock, file information and the program directory.
#include "core/runtime/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

std::string& ProgramDirectoryText()
{
    static std::string directory; // one per process: the program directory
    return directory;
}

} // namespace

// Returns seconds since the first call in this process, from a monotonic QElapsedTimer started on
// that call, so the first call returns close to 0.
double Timer()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Always returns 0.
int GetProjectDir(std::string& directory)
{
    directory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    return 0;
}

// For a regular file (links followed), returns 1 and its size. For a missing path or a folder,
// returns 0 and sets size to 0.
int GetFileInfo(const std::string& path, long long& size)
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) {
        size = 0;
        return 0;
    }
    size = info.size();
    return 1;
}

const std::string& ProgramDirectory()
{
    return ProgramDirectoryText();
}

void SetProgramDirectory(const std::string& directory)
{
    ProgramDirectoryText() = directory;
}

// Adds a separator only when needed: "C:\p" plus "a.ini" gives "C:\p\a.ini", "C:\p\" keeps a
// single separator, and an empty directory yields the bare name.
std::string ProgramFilePath(const std::string& fileName)
{
    const std::string& directory = ProgramDirectory();
    const char separator = QDir::separator().toLatin1();
    if (directory.empty() || directory.back() == separator)
        return directory + fileName;
    return directory + separator + fileName;
}
