/*
 * Decides where the program reads its resources and keeps its own files, and records that choice
 * for the process. FindProgramLayout picks a portable layout when the marker file lies beside the
 * executable or no installed resource folder is there; in that case both directories are the
 * executable's folder. Otherwise it picks an installed layout with resources in that folder,
 * program files under the user's configuration home, and an optional defaults folder.
 * ApplyProgramLayout stores the layout and sets the directory ProgramFilePath uses, so it must run
 * before program files are located.
 */
#include "core/runtime/program_layout.h"

#include "core/runtime/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

ProgramLayout& AppliedLayout()
{
    static ProgramLayout layout; // one per process: where the program directory is
    return layout;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// cleanPath drops "." parts, resolves ".." and collapses doubled separators before they are made
// native.
std::string Native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdString();
}

} // namespace

ProgramLayout FindProgramLayout(const std::string& executableDirectory,
                                const std::string& markerFile, const std::string& configHome,
                                const std::string& home, const std::string& defaultsDirectory)
{
    ProgramLayout layout;
    const QDir executable(Q(executableDirectory));
    const QDir installedResources(
        executable.filePath(QString::fromLatin1(kInstalledResourceFolder)));
    const bool beside = QFileInfo::exists(executable.filePath(Q(markerFile)));
    const bool shared = QFileInfo(installedResources.path()).isDir();
    // The marker wins even when the installed resource folder exists.
    if (beside || !shared) {
        layout.resourceDirectory = Native(executable.absolutePath());
        layout.programDirectory = layout.resourceDirectory;
        return layout;
    }
    layout.installed = true;
    layout.resourceDirectory = Native(installedResources.absolutePath());
    QString configBase = Q(configHome);
    // An empty or relative configuration home is ignored: "cfg" falls back to home + "/.config".
    if (configBase.isEmpty() || QDir::isRelativePath(configBase))
        configBase = Q(home) + QStringLiteral("/.config");
    layout.programDirectory = Native(configBase + QStringLiteral("/quarvel"));
    // The defaults folder is recorded only if it is a folder, so ProgramFileReadPath otherwise
    // never falls back.
    if (QFileInfo(Q(defaultsDirectory)).isDir())
        layout.defaultsDirectory = Native(Q(defaultsDirectory));
    return layout;
}

ProgramLayout FindRunningProgramLayout(const std::string& markerFile)
{
    // Before the application object exists, the executable is found as Qt
    // finds it on Linux.
    const QString executableDirectory =
        QCoreApplication::instance() != nullptr
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return FindProgramLayout(executableDirectory.toStdString(), markerFile,
                             qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(),
                             QDir::homePath().toStdString(), kSystemDefaultsDirectory);
}

bool ApplyProgramLayout(const ProgramLayout& layout)
{
    AppliedLayout() = layout;
    SetProgramDirectory(layout.programDirectory);
    if (!layout.installed)
        return true;
    // Only an installed layout creates its directory, and mkpath also succeeds when the directory
    // already exists.
    return QDir().mkpath(Q(layout.programDirectory));
}

const ProgramLayout& CurrentProgramLayout()
{
    return AppliedLayout();
}

void ResetProgramLayout()
{
    AppliedLayout() = ProgramLayout{};
}

std::string ResourceDirectory()
{
    const std::string& applied = AppliedLayout().resourceDirectory;
    if (!applied.empty())
        return applied;
    // Before a layout is applied, or after a reset, the executable's folder is used.
    return Native(QCoreApplication::applicationDirPath());
}

std::string ProgramFileReadPath(const std::string& fileName)
{
    const std::string own = ProgramFilePath(fileName);
    const std::string& defaults = AppliedLayout().defaultsDirectory;
    // Any existing entry at the program's own path wins.
    if (defaults.empty() || QFileInfo::exists(Q(own)))
        return own;
    const QString fallback = QDir(Q(defaults)).filePath(Q(fileName));
    if (QFileInfo(fallback).isFile())
        return Native(fallback);
    // When neither file exists, the program's own path is returned, so a later save goes there.
    return own;
}
