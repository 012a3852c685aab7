/*
 * Turns the recorder's arguments into RecorderOptions and supplies the --help text.
 * ParseRecorderOptions walks the arguments once, left to right, and takes an option's value either
 * after its "=" or from the next argument. --param text goes through TakeParameter, which checks
 * the number and stores the answer under it. The first unusable argument ends the parse with its
 * reason in error, and options then stay partly filled.
 */
#include "recorder/recorder_options.h"

#include "core/configuration/config_record.h"

#include <charconv>

namespace {

// This is the lower bound of the numbers TakeParameter accepts; kProductParameters is the upper
// one.
constexpr int kFirstAskedParameter = 6; // 1..5 come from the configuration file

// Splits "N=VALUE" at the first '=' and stores VALUE under N. It returns false with a reason when
// there is no '=', N is not a plain decimal number, or N is out of range. For "7=Batch42", equals
// is 1 and from_chars reads 7 and stops at end, so parameters[7] becomes "Batch42". "7=" stores an
// empty answer.
bool TakeParameter(const std::string& text, RecorderOptions& options, std::string& error)
{
    const std::size_t equals = text.find('=');
    int n = 0;
    const char* end = text.data() + (equals == std::string::npos ? text.size() : equals);
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // ptr != end refuses trailing characters such as "7x=A". from_chars also refuses a leading
    // '+', a space or an empty number as in "=A".
    if (equals == std::string::npos || ec != std::errc() || ptr != end) {
        error = "--param needs N=VALUE, e.g. --param 7=Batch42: " + text;
        return false;
    }
    if (n < kFirstAskedParameter || n > kProductParameters) {
        error = "--param " + std::to_string(n) +
                ": only parameters 6 to 10 are answered at the start; 1 to 5 are taken from the "
                "configuration file";
        return false;
    }
    // A later --param for the same N replaces the earlier answer. Only the first '=' splits the
    // text, so "8=a=b" stores "a=b".
    options.parameters[n] = text.substr(equals + 1);
    return true;
}

} // namespace

bool ParseRecorderOptions(const std::vector<std::string>& arguments, RecorderOptions& options,
                          std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Only an argument beginning with "--" may carry its value after '='; otherwise the next
        // argument is consumed by advancing i. "--param=7=A" yields "7=A" from the same argument,
        // while "-p 7=A" takes it from the next one.
        const auto value = [&](std::string& out) {
            const std::size_t equals = a.find('=');
            if (a.rfind("--", 0) == 0 && equals != std::string::npos) {
                out = a.substr(equals + 1);
                return true;
            }
            if (i + 1 >= arguments.size()) {
                error = a + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        // Valued options are matched on the text before '=', but flags are compared whole. So
        // "--help=1" is not help and falls through to the unknown-option branch.
        const std::string name = a.substr(0, a.find('='));
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version" || a == "-v") {
            options.version = true;
        } else if (a == "--require-all") {
            options.requireAll = true;
        } else if (a == "--replace") {
            options.replace = true;
        } else if (name == "--param" || a == "-p") {
            std::string text;
            if (!value(text) || !TakeParameter(text, options, error))
                return false;
        } else if (name == "--events") {
            if (!value(options.eventsPath))
                return false;
        } else if (name == "--output-file") {
            if (!value(options.outputBase))
                return false;
        } else if (name == "--publish") {
            if (!value(options.publishUrl))
                return false;
            // An explicitly empty value such as "--publish=" is refused here. The URL's form is
            // checked only later, by ParseBrokerUrl when the publishing settings are read.
            if (options.publishUrl.empty()) {
                error = "--publish needs a broker URL: mqtt://HOST:PORT/PREFIX";
                return false;
            }
        } else if (name == "--station") {
            if (!value(options.station))
                return false;
        } else if (a.rfind("-", 0) == 0 && a != "-") {
            error = "unknown option " + a;
            return false;
        } else if (options.configPath.empty()) {
            options.configPath = a;
        } else {
            error = "only one configuration file can be given: " + a;
            return false;
        }
    }
    // --help or --version makes the configuration path optional. An unusable argument anywhere
    // still fails the parse first.
    if (!options.help && !options.version && options.configPath.empty()) {
        error = "no configuration file given";
        return false;
    }
    return true;
}

// This text is not derived from the parser or the exit codes, so a changed option or exit code has
// to be changed here as well.
std::string RecorderHelpText()
{
    return R"(Usage: quarvel-recorder CONFIG.cfg [options]

Runs the recording that the configuration file describes (sensors, record
mode, interval and count, product parameters, output files) without a display,
with the same start checks and the same output files as the quarvel program.

Options:
  --param N=VALUE     the answer to product parameter N (6 to 10) that the
                      program asks for at the start; needed for every enabled
                      one (an empty VALUE is an empty answer). -p N=VALUE alike.
  --require-all       stop the start when a sensor cannot be connected;
                      without it the run goes on without that sensor and tries
                      it again after 1 s, 2 s, 4 s ... up to every 30 s.
  --replace           overwrite output files that exist with another header.
                      Without it such a file stops the start; a file with the
                      header this run writes is continued (rows appended).
  --output-file PATH  the file name base when the configuration asks for
                      manual file names (the choice of the file dialog).
  --events FILE       write the events to FILE as well (appended; SIGHUP
                      reopens it, for log rotation).
  --publish mqtt://HOST:PORT/PREFIX
                      publish every reading to the MQTT broker (mqtts:// for
                      TLS) under the topic prefix, over the publishing
                      settings file Publishing.cfg (which holds the user name,
                      password and CA file). Readings wait on disk while the
                      broker cannot be reached.
  --station NAME      the station name in the topics (default: the setting,
                      else the host name).
  -h, --help          this text.
  -v, --version       the version.

Events go to standard error, one line each: local date and time, then the
text. ComPorts.cfg and Publishing.cfg are read from the configuration file's
folder, else from /etc/quarvel (a recorder in its build tree: the
configuration file's folder when it holds ComPorts.cfg, else its own); a COM
port may name a stable device such as /dev/serial/by-id/..., and a device that
is not there yet is waited for like a sensor that does not answer.
Channels.cfg (channel names, units, scaling and alarm limits) is read from the
configuration file's folder when it holds one, else from the settings folder
above; alarms are events. The publishing queue is kept under
$STATE_DIRECTORY, else $XDG_STATE_HOME/quarvel or ~/.local/state/quarvel; a
bare --events name goes into $LOGS_DIRECTORY when set.

Record mode 0 ends after its count. SIGINT and SIGTERM end the run cleanly:
the last row is whole and a stream is stopped at the sensors.

Exit codes:
  0  the run ended (count reached, or stopped by SIGINT or SIGTERM)
  2  the command line cannot be used
  3  the configuration file cannot be read, is not a configuration file,
     enables no sensor, or needs what a recorder lacks
  4  a product parameter is missing or holds a forbidden sign
  5  a sensor cannot be connected and --require-all was given
  6  an output file exists with another header (see --replace), or an output
     file path is refused
  7  an output file cannot be created or appended to
  8  the --events file cannot be opened
  9  publishing is asked for and its settings or queue folder cannot be used
)";
}
