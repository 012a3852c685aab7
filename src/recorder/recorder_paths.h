// Where the recorder reads its settings and keeps what it writes besides the
// output files.
//
//   settings   (ComPorts.cfg, Publishing.cfg and the other settings files)
//              installed (no panel resource file beside the executable): the
//              configuration file's folder, then /etc/quarvel for a file that
//              folder lacks. In a program folder (the build tree, a copied
//              program folder): the configuration file's folder when it holds
//              ComPorts.cfg, else the executable's folder.
//   Publishing.cfg  $CREDENTIALS_DIRECTORY/Publishing.cfg when systemd hands
//              it over (LoadCredential=), else as the other settings files.
//   queue      the publishing queue root, when the settings name none:
//              $STATE_DIRECTORY/PublishQueue (systemd's StateDirectory=), else
//              $XDG_STATE_HOME/quarvel/PublishQueue, else
//              ~/.local/state/quarvel/PublishQueue; never beside the executable.
//   events     --events NAME without a folder: $LOGS_DIRECTORY/NAME when
//              systemd gives one (LogsDirectory=), else NAME as given.
#pragma once

#include <string>

// What the paths depend on, read from the process (or given by a test).
struct RecorderEnvironment {
    std::string executableDirectory;
    std::string stateDirectory;       // $STATE_DIRECTORY (the first one when several)
    std::string xdgStateHome;         // $XDG_STATE_HOME
    std::string home;                 // $HOME
    std::string logsDirectory;        // $LOGS_DIRECTORY (the first one when several)
    std::string credentialsDirectory; // $CREDENTIALS_DIRECTORY
};

struct RecorderPaths {
    bool installed = false;
    std::string settingsDirectory; // read first
    std::string defaultsDirectory; // read for a file the settings directory lacks; may be empty
    std::string queueRoot;         // the publishing queue root
    std::string publishSettings;   // Publishing.cfg handed over by systemd; empty: none
};

inline constexpr const char* kRecorderDefaultsDirectory = "/etc/quarvel";

RecorderEnvironment RunningRecorderEnvironment();
RecorderPaths FindRecorderPaths(const RecorderEnvironment& environment,
                                const std::string& configPath,
                                const std::string& defaultsDirectory = kRecorderDefaultsDirectory);
// Makes the settings directory (and its defaults) the program directory.
void ApplyRecorderPaths(const RecorderPaths& paths);
// The event file for --events: a bare name goes into the logs directory.
std::string RecorderEventsPath(const std::string& requested,
                               const RecorderEnvironment& environment);
