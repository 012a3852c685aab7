// The program's command line: --help and --version answer without a display
// (before any QApplication exists); --demo starts the demonstration; --view
// FILE... opens recorded output files in the recording viewer; anything
// else that Qt has not taken (-platform, -style, ...) is refused.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    bool help = false;
    bool version = false;
    bool demo = false;
    bool view = false;              // --view
    std::vector<std::string> files; // the arguments after --view that are not options
    std::string unknown;            // the first argument that is neither ours nor Qt's
};

// Looks at the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "--help" answers, each line ending in a newline.
std::string HelpText();
// "quarvel 5.0"
std::string VersionLine();

// Exit status when the window has no display to open on.
inline constexpr int kNoDisplayExitCode = 4;
// True when Qt would look for an X11 or Wayland display that is not there:
// no -platform argument and no QT_QPA_PLATFORM naming another platform
// (offscreen, vnc, ...), and neither DISPLAY nor WAYLAND_DISPLAY set. The
// texts are the environment's values (nullptr when unset).
bool DisplayMissing(const std::vector<std::string>& arguments, const char* platform,
                    const char* display, const char* waylandDisplay);
// What standard error gets then, each line ending in a newline.
std::string NoDisplayText();
