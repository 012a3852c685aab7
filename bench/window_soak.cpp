// Memory of the window program over a long stream: the real quarvel binary,
// from a copy of the program folder whose start-up configuration streams
// eight simulated TCP sensors at 1000 frames/s each (or `rate`), all sixteen values
// saved, runs under Xvfb; Run > Start recording is chosen with its key (F5)
// once the main window shows, so the window is shown and its values refresh.
// Its resident memory is read every `step` seconds. Prints each sample, the
// peak (VmHWM), the change from the first sample after the warm-up minute to
// the last, and the rows written against the frames sent.
//
//   window_soak [seconds, default 600] [step, default 30] [rate, default 1000] [trends]
// With "trends", the trends window is opened (Ctrl+T) once the run has begun.
#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"
#include "core/runtime/event_loop.h"
#include "stream_config.h"
#include "support/sensor_sim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSensors = 8;

// A field of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"), or -1.
long StatusKib(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .front()
                .toLong();
    }
    return -1;
}

double Mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// The program folder: the executable and its panel resource files, and a
// start-up configuration that streams the simulator's sensors into `data`.
bool MakeProgramFolder(const QDir& folder, const QDir& data, const SensorSim& sim)
{
    const QDir bin(QStringLiteral(QUARVEL_BIN_DIR));
    QStringList files = bin.entryList({QStringLiteral("*.uir")}, QDir::Files);
    files << QStringLiteral("quarvel");
    for (const QString& name : files) {
        if (!QFile::copy(bin.filePath(name), folder.filePath(name))) {
            std::printf("cannot copy %s\n", qPrintable(bin.filePath(name)));
            return false;
        }
    }
    // The trends plot module, which a copied program folder keeps beside the
    // executable.
    const QFileInfo module(QStringLiteral(QUARVEL_TREND_PLOT_FILE));
    if (!QFile::copy(module.filePath(), folder.filePath(module.fileName()))) {
        std::printf("cannot copy %s\n", qPrintable(module.filePath()));
        return false;
    }
    const ConfigRecord record = EightSensorStreamRecord(sim, data.path().toStdString());
    const QString config = folder.filePath(QStringLiteral("StartupFile.cfg"));
    if (SaveConfigRecordToFile(record, config.toStdString()) != 0) {
        std::printf("cannot write %s\n", qPrintable(config));
        return false;
    }
    return true;
}

long long RowsWritten(const QDir& data)
{
    long long rows = 0;
    for (const QString& name : data.entryList(QDir::Files)) {
        QFile file(data.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        char buffer[1 << 16];
        for (qint64 n = 0; (n = file.read(buffer, sizeof buffer)) > 0;)
            rows += std::count(buffer, buffer + n, '\n');
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    ChooseEventLoop();
    QCoreApplication app(argc, argv);
    EventLoopChosen();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int step = std::max(1, argc > 2 ? std::atoi(argv[2]) : 30);
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s is missing: run scripts/install-deps.sh\n", tool);
            return 1;
        }
    }
    const QString rate = QString::fromLatin1(argc > 3 ? argv[3] : "1000");
    QStringList simArguments{"--signal", "counter", "--rate", rate};
    for (int s = 1; s <= kSensors; ++s)
        simArguments << "--tcp"
                     << "0";
    SensorSim sim(simArguments);
    if (!sim.isReady()) {
        std::printf("simulator did not start: %s\n", qPrintable(sim.startError()));
        return 1;
    }
    QTemporaryDir folder;
    QTemporaryDir data;
    if (!MakeProgramFolder(QDir(folder.path()), QDir(data.path()), sim))
        return 1;

    // The script prints the program's process id, chooses Start recording
    // once the main window shows, and ends with the program.
    const QString script = QStringLiteral(
        "\"$1/quarvel\" & pid=$!\n"
        "echo \"pid $pid\"\n"
        "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quarvel V5.0' | head -n 1)\n"
        "[ -n \"$wid\" ] || { kill $pid; exit 92; }\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key --clearmodifiers F5\n"
        "if [ \"$2\" = trends ]; then sleep 2; xdotool key --clearmodifiers ctrl+t; fi\n"
        "echo started\n"
        "wait $pid\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1280x900x24"), QStringLiteral("sh"),
                   QStringLiteral("-c"), script, QStringLiteral("quarvel-soak"), folder.path(),
                   QString::fromLatin1(argc > 4 ? argv[4] : "")});
    qint64 pid = -1;
    bool started = false;
    while (!started && session.waitForReadyRead(40000)) {
        while (session.canReadLine()) {
            const QByteArray line = session.readLine().trimmed();
            if (line.startsWith("pid "))
                pid = line.mid(4).toLongLong();
            else if (line == "started")
                started = true;
        }
    }
    if (pid <= 0 || !started) {
        std::printf("the program did not start recording\n");
        return 1;
    }
    std::printf("quarvel (pid %lld) under Xvfb, 8 TCP sensors at %s frames/s, record mode 2\n", pid,
                qPrintable(rate));
    long first = -1;
    long last = -1;
    // The first sample 5 s after the start, then every step.
    for (int t = 5; t <= std::max(seconds, 5); t += step) {
        QThread::sleep(static_cast<unsigned long>(t == 5 ? 5 : step));
        const long kib = StatusKib(pid, "VmRSS:");
        if (kib < 0) {
            std::printf("the program ended early\n");
            return 1;
        }
        std::printf("%5d s  %8.1f MiB\n", t, Mib(kib));
        std::fflush(stdout);
        if (first < 0 && (t >= 60 || t + step > seconds))
            first = kib; // after the warm-up minute (or the last sample of a short run)
        last = kib;
    }
    const long peak = StatusKib(pid, "VmHWM:");
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    session.waitForFinished(15000);
    long long sent = 0;
    auto counts = sim.stop();
    for (int s = 1; s <= kSensors; ++s)
        sent += counts[s].frames - 1; // less the stream start reply
    std::printf("peak %.1f MiB; from 60 s to the end %+.1f MiB; rows written %lld "
                "(headers included), frames sent %lld\n",
                Mib(peak), Mib(last - first), RowsWritten(QDir(data.path())), sent);
    return 0;
}
