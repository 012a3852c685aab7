/*
 * Sets up the demonstration. It starts the sensor simulator with two TCP sensors and one serial
 * sensor on a link in a temporary directory, and reads the TCP ports the simulator prints. It then
 * writes a COM port map and a start-up configuration there. After start succeeds, layout points
 * the program directory at that temporary directory, and startRecordingWhenShown triggers Run >
 * Start from the event loop. end and the destructor both stop the simulator; end also removes the
 * directory at once.
 */
#include "app/demo.h"

#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <string>

namespace {

// Milliseconds allowed for the simulator to start, and for each wait on its output.
constexpr int kSimulatorStartMs = 10000;
constexpr const char* kSerialLink = "sensor-pty";

// The simulator is looked for only in the executable's directory.
QString SimulatorPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("quarvel-sensor-sim"));
}

SensorSettings TcpSensor(const char* name, quint16 port)
{
    SensorSettings sensor;
    sensor.name = name;
    sensor.enable = 1;
    sensor.protocol = 1;
    sensor.ipAddress = "127.0.0.1";
    sensor.portNumber = std::to_string(port);
    return sensor;
}

// The configuration starts from the defaults. Sensors 1 and 2 get the ports read from the
// simulator. Sensor 3 uses COM1, which the written ComPorts.cfg maps to the simulator's link.
ConfigRecord DemoConfiguration(quint16 firstPort, quint16 secondPort, const QString& outputDir)
{
    ConfigRecord record = DefaultConfigRecord();
    record.sensors[0] = TcpSensor("Pump", firstPort);
    record.sensors[1] = TcpSensor("Conveyor", secondPort);
    SensorSettings& serial = record.sensors[2];
    serial.name = "Oven";
    serial.enable = 1;
    serial.protocol = 0;
    serial.comPort = 1;
    serial.baudRateIndex = 4; // 115200, the simulator's pace
    record.output.saveData = 1;
    record.output.directory = QDir::toNativeSeparators(outputDir).toStdString();
    record.output.automaticName = 1;
    record.output.manualName = 0;
    // All four data-save entries are switched on.
    for (int n = 0; n < 4; ++n)
        record.output.dataSave[static_cast<std::size_t>(n)] = 1;
    record.recordMode.mode = 1; // until stopped
    record.recordMode.interval = 1;
    return record;
}

} // namespace

// The temporary directory goes with directory_ itself.
DemoSession::~DemoSession()
{
    stopSimulator();
}

void DemoSession::end()
{
    stopSimulator();
    // With auto-remove off, the QTemporaryDir destructor leaves the path alone after this explicit
    // removal.
    directory_.setAutoRemove(false);
    directory_.remove();
}

void DemoSession::stopSimulator()
{
    // Returns at once when no process runs, so a second call (end, then the destructor) does
    // nothing.
    if (simulator_.state() == QProcess::NotRunning)
        return;
    // terminate asks the simulator to end. If it has not finished after 5 s it is killed and given
    // 2 s more.
    simulator_.terminate();
    if (!simulator_.waitForFinished(5000)) {
        simulator_.kill();
        simulator_.waitForFinished(2000);
    }
}

bool DemoSession::readSimulatorPorts(quint16& first, quint16& second, std::string& error)
{
    // Matches lines of the form "sensor N tcp host:port", capturing the sensor number and the
    // port.
    static const QRegularExpression tcpLine(QStringLiteral("^sensor (\\d+) tcp [^:]+:(\\d+)$"));
    QByteArray pending;
    while (true) {
        // Output arrives in pieces, so bytes are gathered until a whole line is there. What
        // follows the line stays in pending for the next turn.
        while (!pending.contains('\n')) {
            if (!simulator_.waitForReadyRead(kSimulatorStartMs)) {
                error = "the sensor simulator did not get ready";
                return false;
            }
            pending += simulator_.readAllStandardOutput();
        }
        const qsizetype end = pending.indexOf('\n');
        const QString line = QString::fromUtf8(pending.left(end)).trimmed();
        pending.remove(0, end + 1);
        // "ready" ends the reading: true only when both ports were seen. Otherwise false with
        // error still empty, and start fills in a reason.
        if (line == QStringLiteral("ready"))
            return first != 0 && second != 0;
        const QRegularExpressionMatch match = tcpLine.match(line);
        // Lines of any other form are skipped.
        if (!match.hasMatch())
            continue;
        const auto port = static_cast<quint16>(match.captured(2).toUInt());
        // Only sensors 1 and 2 set a port; any other number is ignored.
        if (match.captured(1) == QStringLiteral("1"))
            first = port;
        else if (match.captured(1) == QStringLiteral("2"))
            second = port;
    }
}

bool DemoSession::start(std::string& error)
{
    if (!directory_.isValid()) {
        error = "cannot create a temporary directory: " + directory_.errorString().toStdString();
        return false;
    }
    const QDir dir(directory_.path());
    const QString link = dir.filePath(QString::fromLatin1(kSerialLink));
    simulator_.setProgram(SimulatorPath());
    // The arguments describe the three sensors in order: two TCP sensors on port 0, whose real
    // ports are then read from the output, and a serial sensor on the link path. Each has its own
    // check text, its own signal and the given fault option.
    simulator_.setArguments({
        QStringLiteral("--tcp"),
        QStringLiteral("0"),
        QStringLiteral("--check-text"),
        QStringLiteral("Pump"),
        QStringLiteral("--signal"),
        QStringLiteral("sine"),
        QStringLiteral("--tcp"),
        QStringLiteral("0"),
        QStringLiteral("--check-text"),
        QStringLiteral("Conveyor"),
        QStringLiteral("--signal"),
        QStringLiteral("ramp"),
        QStringLiteral("--fault"),
        QStringLiteral("bad-payload@7/poll"),
        QStringLiteral("--serial"),
        QStringLiteral("--link"),
        link,
        QStringLiteral("--check-text"),
        QStringLiteral("Oven"),
        QStringLiteral("--signal"),
        QStringLiteral("counter"),
        QStringLiteral("--exit-on-eof"), // ends with the program, also when it is killed
    });
    // The simulator's standard error goes to the program's own, while standard output stays
    // readable here.
    simulator_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator_.start();
    if (!simulator_.waitForStarted(kSimulatorStartMs)) {
        error = "cannot start " + SimulatorPath().toStdString() + ": " +
                simulator_.errorString().toStdString();
        return false;
    }
    quint16 first = 0;
    quint16 second = 0;
    // readSimulatorPorts can fail with no text (ready came but a port was missing), so a reason is
    // supplied here.
    if (!readSimulatorPorts(first, second, error)) {
        if (error.empty())
            error = "the sensor simulator gave no TCP ports";
        return false;
    }
    // Its event lines are not needed; read so that the pipe never fills.
    QObject::connect(&simulator_, &QProcess::readyReadStandardOutput, &simulator_,
                     [this] { static_cast<void>(simulator_.readAllStandardOutput()); });

    const QString output = dir.filePath(QStringLiteral("output"));
    QFile comPorts(dir.filePath(QStringLiteral("ComPorts.cfg")));
    // The output directory is made before the map is opened; either failing ends start with one
    // reason.
    if (!dir.mkpath(output) || !comPorts.open(QIODevice::WriteOnly)) {
        error = "cannot write the demonstration files in " + dir.path().toStdString();
        return false;
    }
    // Maps COM1 to the link path, the port sensor 3 is configured on.
    comPorts.write("[COM PORTS]\nCOM1 = \"" + QDir::toNativeSeparators(link).toUtf8() + "\"\n");
    comPorts.close();
    const std::string startup = dir.filePath(QStringLiteral("StartupFile.cfg")).toStdString();
    // A negative result means the start-up configuration could not be saved.
    if (SaveConfigRecordToFile(DemoConfiguration(first, second, output), startup) < 0) {
        error = "cannot write " + startup;
        return false;
    }
    return true;
}

ProgramLayout DemoSession::layout(const ProgramLayout& running) const
{
    // Fields other than the two set keep ProgramLayout's defaults, and the program directory is
    // the temporary one.
    ProgramLayout demo;
    demo.resourceDirectory = running.resourceDirectory;
    demo.programDirectory = QDir::toNativeSeparators(directory_.path()).toStdString();
    return demo;
}

void DemoSession::startRecordingWhenShown() const
{
    // A zero-delay single shot runs once the event loop processes events. Nothing happens when the
    // start item has no action.
    QTimer::singleShot(0, [] {
        if (QAction* start = MenuItemAction(Panels().menuBar, MENUBAR_RUN_START))
            start->trigger();
    });
}
