/*
 * Keeps the panel registry and the program directory as function-local statics, so both exist from
 * their first use. ProgramFilePath joins a file name onto that directory.
 */
#include "shell/panel_registry.h"

#include <QDir>
#include <QString>

namespace {
std::string& ProgramDirectoryText()
{
    static std::string directory;
    return directory;
}
} // namespace

PanelRegistry& Panels()
{
    static PanelRegistry registry;
    return registry;
}

const std::string& ProgramDirectory()
{
    return ProgramDirectoryText();
}

void SetProgramDirectory(const std::string& directory)
{
    ProgramDirectoryText() = directory;
}

std::string ProgramFilePath(const std::string& fileName)
{
    const std::string& directory = ProgramDirectory();
    const char separator = QDir::separator().toLatin1();
    // An empty directory gives the bare file name, and a directory that already ends in the
    // separator gets no second one: "C:\q\" and "a.ini" give "C:\q\a.ini".
    if (directory.empty() || directory.back() == separator)
        return directory + fileName;
    return directory + separator + fileName;
}
