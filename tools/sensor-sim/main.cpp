// quarvel-sensor-sim: simulated sensors over TCP and pseudo-terminal serial
// links, with fault injection. See --help.
#include "control_channel.h"
#include "sim_options.h"
#include "sim_output.h"
#include "simulator.h"
#include "stop_signals.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);

    SimOptions options;
    // A parse error ends the program with code 2 before help or version is checked, so a bad
    // argument next to --help still fails.
    if (const QString error = ParseSimOptions(app.arguments().mid(1), options); !error.isEmpty()) {
        PrintError(error + QStringLiteral("\nTry 'quarvel-sensor-sim --help'."));
        return 2;
    }
    if (options.help) {
        // chopped(1) drops the final newline of the usage text, since PrintLine adds one.
        PrintLine(SimUsage().toUtf8().chopped(1));
        return 0;
    }
    if (options.version) {
        PrintLine(QByteArrayLiteral("quarvel-sensor-sim " QUARVEL_VERSION));
        return 0;
    }

    StopSignals stops;
    if (QString error; !stops.install(error)) {
        PrintError(error);
        return 1;
    }
    Simulator simulator;
    // A nonzero status from start() becomes the exit code, before the control channel exists.
    if (const int status = simulator.start(options); status != 0)
        return status;

    QObject::connect(&stops, &StopSignals::stopRequested, &simulator, &Simulator::finish);
    ControlChannel control(STDIN_FILENO);
    QObject::connect(&control, &ControlChannel::lineReceived, &simulator,
                     &Simulator::handleControlLine);
    // Without --exit-on-eof, end of input is not connected and the simulator keeps running.
    if (options.exitOnEof)
        QObject::connect(&control, &ControlChannel::endOfInput, &simulator, &Simulator::finish);
    // Started only after its signals are connected to the simulator.
    control.start();
    return app.exec();
}
