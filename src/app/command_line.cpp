/*
 * Parses the arguments after the program name and builds the texts the program prints before any
 * window exists: help, version and the no-display message. DisplayMissing decides whether a
 * display is needed and absent. It weighs QT_QPA_PLATFORM against any -platform argument, then
 * checks both display variables.
 */
#include "app/command_line.h"

#include "core/runtime/program_layout.h"

#ifndef QUARVEL_VERSION
// Fallback used when QUARVEL_VERSION is not defined, so VersionLine still gives a text.
#define QUARVEL_VERSION "0"
#endif

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (const std::string& argument : arguments) {
        // Once --view was seen, every later non-empty argument not starting with '-' is a file,
        // and this test comes before the option names. A non-option before --view falls to
        // unknown. Only the first unknown argument is kept: "a b" gives unknown "a".
        if (line.view && !argument.empty() && argument[0] != '-')
            line.files.push_back(argument);
        else if (argument == "--view")
            line.view = true;
        else if (argument == "-h" || argument == "--help")
            line.help = true;
        else if (argument == "-v" || argument == "--version")
            line.version = true;
        else if (argument == "--demo")
            line.demo = true;
        else if (line.unknown.empty())
            line.unknown = argument;
    }
    return line;
}

std::string HelpText()
{
    return std::string("Usage: quarvel [--demo] [--view FILE...] [Qt options]\n"
                       "Monitors and records up to eight measuring sensors (RS-232 or TCP).\n"
                       "\n"
                       "  --demo         start the sensor simulator with three sensors and a\n"
                       "                 ready configuration in a temporary directory, and\n"
                       "                 record at once; your own files are not touched\n"
                       "  --view FILE... open recorded output files in the recording viewer\n"
                       "  -h, --help     show this help and exit\n"
                       "  -v, --version  show the version and exit\n"
                       "\n"
                       "Qt's own options (-platform NAME, -style NAME, ...) are accepted.\n"
                       "\n"
                       "Exit status 3: the X display went away; a run under way was stopped\n"
                       "first, its rows written and its files closed.\n"
                       "\n"
                       "Files: run from a build tree, the program keeps StartupFile.cfg,\n"
                       "PanelSettings.cfg, pwprt.zip, ComPorts.cfg, Installation.cfg,\n"
                       "Options.cfg, Channels.cfg and Publishing.cfg beside its executable.\n"
                       "Installed, it keeps them in $XDG_CONFIG_HOME/quarvel\n"
                       "(~/.config/quarvel) and reads a file that is not there yet\n"
                       "from ") +
           kSystemDefaultsDirectory + ".\n";
}

bool DisplayMissing(const std::vector<std::string>& arguments, const char* platform,
                    const char* display, const char* waylandDisplay)
{
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    std::string chosen = set(platform) ? platform : "";
    // The last -platform argument wins over the environment's platform. A "-platform" at the very
    // end, with no value after it, is ignored. "-platform=" is 10 characters long, so substr(10)
    // is the name.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-platform" && i + 1 < arguments.size())
            chosen = arguments[i + 1];
        else if (arguments[i].rfind("-platform=", 0) == 0)
            chosen = arguments[i].substr(10);
    }
    // Only the part before the first ':' names the platform: "xcb:opt" gives "xcb". An empty name,
    // xcb and any name starting with "wayland" need a display.
    const std::string name = chosen.substr(0, chosen.find(':'));
    const bool windowSystem = name.empty() || name == "xcb" || name.rfind("wayland", 0) == 0;
    return windowSystem && !set(display) && !set(waylandDisplay);
}

std::string NoDisplayText()
{
    return "quarvel: no display: the window needs an X11 or Wayland display, and neither\n"
           "DISPLAY nor WAYLAND_DISPLAY is set. To record without a display, run\n"
           "quarvel-recorder CONFIG.cfg (quarvel-recorder --help); the demonstration\n"
           "(quarvel --demo) needs a display as well. For a window without a screen,\n"
           "use -platform offscreen.\n";
}

std::string VersionLine()
{
    return std::string("quarvel ") + QUARVEL_VERSION;
}
