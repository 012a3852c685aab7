// Where the program finds its panel resource files and keeps its own files
// (start-up configuration, panel settings, password file, COM port map,
// installation settings).
//
//   build tree  the main resource file sits beside the executable (or there
//               is no PREFIX/share/quarvel): that folder is the program
//               directory, as it is for a copied program folder.
//   installed   the executable sits in PREFIX/bin and the resource files in
//               PREFIX/share/quarvel: the program directory is the user's
//               $XDG_CONFIG_HOME/quarvel (~/.config/quarvel), and a file that
//               is not there yet is read from the administrator's defaults in
//               /etc/quarvel.
#pragma once

#include <string>

struct ProgramLayout {
    bool installed = false;
    std::string resourceDirectory; // the panel resource files
    std::string programDirectory;  // read from and written to
    std::string defaultsDirectory; // read where the program directory lacks a file; may be empty
};

// The folders of the installed form, relative to the executable's folder.
inline constexpr const char* kInstalledResourceFolder = "../share/quarvel";
inline constexpr const char* kSystemDefaultsDirectory = "/etc/quarvel";

// The layout for an executable in executableDirectory. markerFile is the main
// panel resource file; configHome and home are $XDG_CONFIG_HOME and
// $HOME (configHome is used when it is an absolute path).
ProgramLayout FindProgramLayout(const std::string& executableDirectory,
                                const std::string& markerFile, const std::string& configHome,
                                const std::string& home, const std::string& defaultsDirectory);
// The same for the running program, from its executable and its environment
// (also before the application object exists).
ProgramLayout FindRunningProgramLayout(const std::string& markerFile);

// The layout in force: sets the program directory and the resource and
// defaults directories, and creates an installed program's directory.
// Returns false when that directory cannot be created.
bool ApplyProgramLayout(const ProgramLayout& layout);
const ProgramLayout& CurrentProgramLayout();
// Back to nothing applied (the resource directory is then the executable's).
void ResetProgramLayout();

// Where the panel resource files are read: the applied layout's resource
// directory, or the executable's folder.
std::string ResourceDirectory();

// Where a program file is read: the program directory's file when it exists,
// else the defaults directory's when that exists, else the program
// directory's (which then does not exist). Writes always go to ProgramFilePath.
std::string ProgramFileReadPath(const std::string& fileName);
