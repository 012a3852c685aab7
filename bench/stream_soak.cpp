// Memory over a long stream: quarvel-recorder records eight simulated TCP
// sensors streaming at 1000 frames/s each into output files; its resident
// memory is read every `step` seconds. Prints each sample, the peak, and the
// change from the first sample after the warm-up minute to the last.
//
//   stream_soak [seconds, default 600] [step, default 30]
#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"
#include "core/runtime/event_loop.h"
#include "stream_config.h"
#include "support/sensor_sim.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// VmRSS of the process in KiB, or -1.
long ResidentKib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    ChooseEventLoop();
    QCoreApplication app(argc, argv);
    EventLoopChosen();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int step = std::max(1, argc > 2 ? std::atoi(argv[2]) : 30);
    QStringList simArguments{"--signal", "counter", "--rate", "1000"};
    for (int s = 1; s <= 8; ++s)
        simArguments << "--tcp"
                     << "0";
    SensorSim sim(simArguments);
    if (!sim.isReady()) {
        std::printf("simulator did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    const ConfigRecord record = EightSensorStreamRecord(sim, dir.path().toStdString());
    const std::string config = dir.filePath(QStringLiteral("soak.cfg")).toStdString();
    if (SaveConfigRecordToFile(record, config) != 0) {
        std::printf("cannot write %s\n", config.c_str());
        return 1;
    }
    QProcess recorder;
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.start(QStringLiteral(QUARVEL_BIN_DIR "/quarvel-recorder"),
                   {QString::fromStdString(config), QStringLiteral("--replace")});
    if (!recorder.waitForStarted()) {
        std::printf("the recorder did not start\n");
        return 1;
    }
    long first = -1;
    long last = -1;
    long peak = 0;
    for (int t = 0; t <= seconds; t += step) {
        if (t > 0)
            QThread::sleep(static_cast<unsigned long>(step));
        const long kib = ResidentKib(recorder.processId());
        if (kib < 0) {
            std::printf("the recorder ended early\n");
            return 1;
        }
        std::printf("%5d s  %8.1f MiB\n", t, static_cast<double>(kib) / 1024.0);
        std::fflush(stdout);
        peak = std::max(peak, kib);
        if (first < 0 && (t >= 60 || t + step > seconds))
            first = kib; // after the warm-up minute (or the last sample of a short run)
        last = kib;
    }
    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
    recorder.waitForFinished(10000);
    std::printf("peak %.1f MiB; from 60 s to the end %+.1f MiB\n",
                static_cast<double>(peak) / 1024.0, static_cast<double>(last - first) / 1024.0);
    return 0;
}
