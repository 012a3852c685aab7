/*
 * Reads the command line left to right into a SimOptions value. Sensor options given before the
 * first --tcp or --serial change a local defaults record. Each --tcp or --serial copies those
 * defaults into a new sensor, and later sensor options change the newest sensor. A value comes
 * either inline as --name=value or as the next argument. Values are checked by ParseNumber here,
 * or by ParseSignalSpec and ParseFaultSpec. The caller's output is written only when the whole
 * list parses.
 */
#include "sim_options.h"

namespace {

bool ParseNumber(const QString& text, double low, double high, double& out)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= low && value <= high))
        return false;
    out = value;
    return true;
}

// Applies one sensor option; returns an error text or "".
QString ApplySensorOption(const QString& name, const QString& value, SensorOptions& sensor)
{
    if (name == QLatin1String("--check-text")) {
        // The limit counts UTF-8 bytes: 1015 ASCII letters pass, but 508 two-byte letters, which
        // are 1016 bytes, fail.
        const QByteArray text = value.toUtf8();
        if (text.size() > kMaxCheckTextBytes)
            return QStringLiteral("--check-text is longer than %1 bytes").arg(kMaxCheckTextBytes);
        // Any given text, even an empty one, fills the optional and so replaces the default text.
        sensor.checkText = text;
    } else if (name == QLatin1String("--signal")) {
        return ParseSignalSpec(value, sensor.signal);
    } else if (name == QLatin1String("--rate")) {
        // The bounds are inclusive: "0.001" and "100000" pass, and "0" fails.
        if (!ParseNumber(value, 0.001, 100000.0, sensor.rate))
            return QStringLiteral("--rate must be 0.001 to 100000 frames/s: '%1'").arg(value);
    } else if (name == QLatin1String("--baud")) {
        double baud = 0;
        // Parsed as a double and then truncated, so "9600.7" becomes 9600.
        if (!ParseNumber(value, 0, 100000000, baud))
            return QStringLiteral("--baud must be 0 to 100000000: '%1'").arg(value);
        sensor.baud = static_cast<int>(baud);
    } else if (name == QLatin1String("--fault")) {
        FaultSpec spec;
        if (QString error = ParseFaultSpec(value, spec); !error.isEmpty())
            return error;
        // A second fault of one kind replaces the first, even one copied from the defaults:
        // --fault delay:100 --tcp 0 --fault delay:200 leaves that sensor only delay:200.
        std::erase_if(sensor.faults, [&](const FaultSpec& f) { return f.kind == spec.kind; });
        sensor.faults.push_back(spec);
    }
    return {};
}

bool TakesValue(const QString& name)
{
    // Names missing from this list, such as --serial and --unterminated, are refused when given an
    // inline value.
    static const QStringList withValue = {
        QStringLiteral("--tcp"),    QStringLiteral("--link"), QStringLiteral("--check-text"),
        QStringLiteral("--signal"), QStringLiteral("--rate"), QStringLiteral("--baud"),
        QStringLiteral("--fault")};
    return withValue.contains(name);
}

} // namespace

QString ParseSimOptions(const QStringList& args, SimOptions& out)
{
    // Built on a local copy, so out stays unchanged when an error is returned.
    SimOptions options;
    SensorOptions defaults;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool inlineValue = false;
        // Only arguments starting with -- are split, at the first '=': "--check-text=a=b" gives
        // the value "a=b", while "-h=1" stays whole and is reported as an unknown option.
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            value = name.section(QLatin1Char('='), 1);
            name = name.section(QLatin1Char('='), 0, 0);
            inlineValue = true;
        }
        if (TakesValue(name) && !inlineValue) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(name);
            // The next argument is taken as the value whatever it looks like, so --check-text
            // --tcp sets the text "--tcp".
            value = args[++i];
        } else if (!TakesValue(name) && inlineValue) {
            return QStringLiteral("%1 takes no value").arg(name);
        }

        // Before the first sensor, options go to the defaults; after it, to the sensor added last.
        SensorOptions& current = options.sensors.empty() ? defaults : options.sensors.back();
        if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            // Help and version only set flags; later arguments are still parsed, and an error in
            // them is returned instead.
            options.help = true;
        } else if (name == QLatin1String("--version")) {
            options.version = true;
        } else if (name == QLatin1String("--exit-on-eof")) {
            options.exitOnEof = true;
        } else if (name == QLatin1String("--tcp")) {
            bool ok = false;
            // toUInt refuses negative and non-numeric text; 0 asks for any free port.
            const uint port = value.toUInt(&ok);
            if (!ok || port > 65535)
                return QStringLiteral("--tcp needs a port 0 to 65535: '%1'").arg(value);
            // The defaults cannot change once a sensor exists, so every sensor starts from the
            // same copy of them.
            SensorOptions sensor = defaults;
            sensor.link = LinkKind::Tcp;
            sensor.port = static_cast<quint16>(port);
            options.sensors.push_back(sensor);
        } else if (name == QLatin1String("--serial")) {
            SensorOptions sensor = defaults;
            sensor.link = LinkKind::Serial;
            options.sensors.push_back(sensor);
        } else if (name == QLatin1String("--link")) {
            // Only the newest sensor counts: --serial --tcp 0 --link PATH is refused even though a
            // serial sensor exists.
            if (options.sensors.empty() || current.link != LinkKind::Serial)
                return QStringLiteral("--link must follow --serial");
            // Reached with "--link=", whose inline value is empty.
            if (value.isEmpty())
                return QStringLiteral("--link needs a path");
            // A second --link for the same sensor replaces the first path.
            current.linkPath = value;
        } else if (name == QLatin1String("--unterminated")) {
            current.unterminated = true;
        } else if (TakesValue(name)) {
            // Errors from the sensor option, including those of ParseSignalSpec and
            // ParseFaultSpec, end parsing at once.
            if (QString error = ApplySensorOption(name, value, current); !error.isEmpty())
                return error;
        } else {
            // Anything else is refused, including positional arguments and single-dash forms other
            // than -h.
            return QStringLiteral("unknown option '%1'").arg(name);
        }
    }
    // --help or --version alone needs no sensor, since main ends before any sensor is started.
    if (!options.help && !options.version && options.sensors.empty())
        return QStringLiteral("no sensor: give --tcp PORT or --serial at least once");
    out = options;
    return {};
}

QString SimUsage()
{
    // The defaults and ranges stated here (rate 10, baud 115200, 0.001 to 100000 frames/s, 0 to
    // 100000000 baud, a 1015-byte check text) restate the member initialisers and the checks
    // above, so a change there needs this text changed too; the text ends in a newline, which main
    // drops before printing.
    return QStringLiteral(
        R"(Usage: quarvel-sensor-sim [DEFAULTS] SENSOR [OPTIONS] [SENSOR [OPTIONS]]...

Simulates measuring sensors that speak the Quarvel sensor frames, over TCP on
127.0.0.1 or over pseudo-terminal serial links. Arguments are read in order:
each --tcp or --serial adds a sensor (numbered 1, 2, ...), and the sensor
options after it apply to that sensor. Sensor options given before the first
sensor are the defaults of every sensor.

Sensors:
  --tcp PORT          listen on 127.0.0.1:PORT (0 = any free port); one client
                      at a time, a new connection replaces the old one
  --serial            create a pseudo-terminal pair; the program opens the
                      printed slave path as its serial port
  --link PATH         (after --serial) also make a symlink PATH to the slave;
                      an existing symlink is replaced, any other file is not

Sensor options:
  --check-text TEXT   text of the check reply (default "Simulated sensor N"),
                      sent with a terminating zero byte
  --unterminated      send the check text without its zero byte
  --signal KIND       data words of poll replies and streamed frames:
                      sine (amplitude 1000, 100 samples a period, word i a
                      sixteenth of a period on), ramp (-1000 up by 10 a sample
                      to 990, word i i samples on), counter (word i = n + i,
                      n the sample number from 0), constant[:VALUE] (default 0),
                      extremes (-32768 and 32767 in turn, word i i samples on)
  --rate FPS          streamed frames per second (default 10)
  --baud RATE         serial links: pace the output at RATE bit/s, 10 bits a
                      byte (default 115200; 0 = no pacing)
  --fault SPEC        inject a fault (repeatable; one of each kind)

Fault SPEC: NAME[:ARG[,ARG2]][@EVERY][/FRAMES]
  silence             the frame is never sent
  bad-header          the header checksum byte is wrong
  bad-payload         the payload checksum byte is wrong (header still good)
  bad-sync            the sync byte is 0xAA instead of 0x55 (checksum good)
  oversize:LEN        the header announces LEN payload bytes (default 2000;
                      header checksum good, the real payload follows)
  garbage:COUNT       COUNT garbage bytes before the frame (default 5)
  glue:COUNT          frames are held back and written COUNT in one write
                      (default 3)
  split:SIZE,MS       the frame is written in pieces of SIZE bytes, MS ms
                      apart (default 3,20)
  delay:MS            MS ms of delay before the frame (default 500); later
                      frames queue behind it
  disconnect:N        close the link once N frames went out on it since it
                      opened or since the fault was switched on (default 5;
                      TCP: the connection is closed and the port listens on;
                      serial: the pseudo-terminal is closed for good)
  @EVERY              only every EVERYth frame that passes /FRAMES (default 1)
  /FRAMES             only these frames: any (default), data (streamed frames),
                      check, poll, stream (replies to that request) or a
                      command code; @EVERY and /FRAMES do not apply to
                      disconnect, which counts every frame

Other options:
  --exit-on-eof       end when standard input ends
  -h, --help          show this text and end
  --version           show the version and end

Protocol: check (7) replies with the check text; poll (8) with 16 signed
16-bit words; stream (30) parameter 0 stops the stream and replies, any other
parameter replies and starts streaming data frames (command 30, 16 words)
at --rate; pause/continue (50) is not answered: parameter 0 toggles between
paused and streaming (the program sends the same frame for pause and
continue), 1 continues, 2 pauses. Replies carry the request's command code
and parameter 0. Other commands are counted and not answered. Requests with a
bad header are skipped byte by byte until a good header is found. A TCP
sensor stops streaming when its client goes away.

Output (standard output, one line each, flushed):
  sensor N tcp 127.0.0.1:PORT       at start, one per sensor
  sensor N serial SLAVE [LINK]
  ready                             all sensors are up
  event N connected|closed          a TCP client came or went, a link was closed
  counts N requests R frames F faulted X dropped D skipped S
                                    at the end and on "counts": requests
                                    taken, frames written whole, frames a
                                    fault touched, frames dropped because the
                                    output was full, bytes skipped while
                                    looking for a good header
  ok ... | error ...                answer to each control line

Control channel (standard input, one command a line):
  fault N|all SPEC [on]             switch a fault on (replaces one of its kind)
  fault N|all NAME off              switch a fault off
  fault N|all off                   switch every fault off
  faults N                          list the faults on ("ok faults N SPEC...")
  counts                            print the counts lines
  quit                              end as on SIGTERM

Ends on SIGINT, SIGTERM, "quit" or (with --exit-on-eof) end of input, printing
the counts lines; exit code 0. Bad arguments: exit code 2; a sensor that
cannot be set up: exit code 1.

Examples:
  quarvel-sensor-sim --tcp 10001 --check-text "Pump 1" --tcp 10002 --signal ramp
  quarvel-sensor-sim --signal counter --serial --link /tmp/sensor-pty-1 --tcp 0
  quarvel-sensor-sim --tcp 0 --fault bad-payload@3/poll --fault split:2,10
)");
}
