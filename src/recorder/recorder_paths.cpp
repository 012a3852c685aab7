/*
 * Works out the recorder's directories from the process environment and the configuration path.
 * RunningRecorderEnvironment captures the environment into a struct, so the choice can also run on
 * values a test supplies. FindRecorderPaths turns it into the settings, defaults, queue and
 * handed-over Publishing.cfg paths without changing anything. ApplyRecorderPaths then installs the
 * settings directory as the program layout, and RecorderEventsPath places a bare --events name.
 */
#include "recorder/recorder_paths.h"

#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The window's main panel resource file: beside the executable in the build
// tree and in a copied program folder, never beside an installed one.
constexpr const char* kProgramFolderMarker = "QuarvelV50.uir";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string Clean(const QString& path)
{
    return QDir::cleanPath(path).toStdString();
}

// systemd joins several directories of one kind with colons.
std::string FirstDirectory(const QByteArray& value)
{
    // Keeps the text before the first colon, so "/var/lib/a:/var/lib/b" gives "/var/lib/a". A
    // relative or empty first entry gives an empty string, which is treated as unset.
    const QString text = QString::fromLocal8Bit(value);
    const QString first = text.section(QLatin1Char(':'), 0, 0);
    return QDir::isAbsolutePath(first) ? Clean(first) : std::string();
}

} // namespace

RecorderEnvironment RunningRecorderEnvironment()
{
    RecorderEnvironment environment;
    GetProjectDir(environment.executableDirectory);
    environment.stateDirectory = FirstDirectory(qgetenv("STATE_DIRECTORY"));
    environment.logsDirectory = FirstDirectory(qgetenv("LOGS_DIRECTORY"));
    environment.xdgStateHome = qEnvironmentVariable("XDG_STATE_HOME").toStdString();
    environment.home = QDir::homePath().toStdString();
    environment.credentialsDirectory = qEnvironmentVariable("CREDENTIALS_DIRECTORY").toStdString();
    return environment;
}

RecorderPaths FindRecorderPaths(const RecorderEnvironment& environment,
                                const std::string& configPath, const std::string& defaultsDirectory)
{
    RecorderPaths paths;
    const QDir executable(Q(environment.executableDirectory));
    const QString configFolder = QFileInfo(Q(configPath)).absolutePath();
    // The program counts as installed exactly when the panel resource file is absent beside the
    // executable directory.
    paths.installed = !QFileInfo::exists(executable.filePath(Q(kProgramFolderMarker)));
    if (paths.installed) {
        paths.settingsDirectory = Clean(configFolder);
        // The defaults folder is kept only when it exists and is not the configuration folder
        // itself, so it never repeats the settings directory.
        if (QFileInfo(Q(defaultsDirectory)).isDir() &&
            QDir(Q(defaultsDirectory)) != QDir(configFolder))
            paths.defaultsDirectory = Clean(Q(defaultsDirectory));
    } else if (QFileInfo::exists(QDir(configFolder).filePath(QStringLiteral("ComPorts.cfg")))) {
        // In a program folder, no defaults directory is set on either branch.
        paths.settingsDirectory = Clean(configFolder);
    } else {
        paths.settingsDirectory = Clean(executable.absolutePath());
    }

    QString state = Q(environment.stateDirectory);
    if (state.isEmpty()) {
        QString base = Q(environment.xdgStateHome);
        // A relative XDG_STATE_HOME is ignored like an unset one. With XDG_STATE_HOME=state and
        // home /home/u, the queue root is /home/u/.local/state/quarvel/PublishQueue.
        if (base.isEmpty() || QDir::isRelativePath(base))
            base = Q(environment.home) + QStringLiteral("/.local/state");
        state = base + QStringLiteral("/quarvel");
    }
    paths.queueRoot = Clean(state + QStringLiteral("/PublishQueue"));

    // The credentials directory is used only when it is absolute and Publishing.cfg inside it is a
    // regular file; otherwise publishSettings stays empty.
    if (QDir::isAbsolutePath(Q(environment.credentialsDirectory))) {
        const QString handed =
            QDir(Q(environment.credentialsDirectory)).filePath(QStringLiteral("Publishing.cfg"));
        if (QFileInfo(handed).isFile())
            paths.publishSettings = Clean(handed);
    }
    return paths;
}

void ApplyRecorderPaths(const RecorderPaths& paths)
{
    ProgramLayout layout;
    layout.installed = false; // the settings directory exists: nothing to create
    layout.programDirectory = paths.settingsDirectory;
    layout.defaultsDirectory = paths.defaultsDirectory;
    ApplyProgramLayout(layout);
}

std::string RecorderEventsPath(const std::string& requested, const RecorderEnvironment& environment)
{
    // An empty request, any '/' in it, or no logs directory leaves the request as given. "run.log"
    // with logs directory /var/log/q becomes /var/log/q/run.log.
    if (environment.logsDirectory.empty() || requested.empty() ||
        requested.find('/') != std::string::npos)
        return requested;
    return Clean(Q(environment.logsDirectory + "/" + requested));
}
