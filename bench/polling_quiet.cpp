// A quiet polling run (record mode 1, continuous): eight TCP sensors of
// quarvel-sensor-sim polled every second into output files, the main window
// shown (offscreen). Prints the CPU this process used over the run, in % of a
// core, the passes made and the rows recorded.
//
//   polling_quiet [seconds, default 20] [interval in seconds, default 1]
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "app/startup.h"
#include "core/output/run_record.h"
#include "core/runtime/event_loop.h"
#include "link/link_state.h"
#include "support/link_test_support.h"
#include "support/sensor_sim.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kSensors = 8;

// Reads std::clock as seconds of CPU time used by this process, so only the difference between two
// calls is used: before and after the run.
double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform is set only when QT_QPA_PLATFORM is empty, so a platform given in the
    // environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The event loop is chosen before QApplication is built, and EventLoopChosen is called once it
    // exists; main keeps that order.
    ChooseEventLoop();
    QApplication app(argc, argv);
    EventLoopChosen();
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    // std::atoi turns a non-numeric interval into 0, and the value is later cast to a 16-bit
    // unsigned field.
    const int interval = argc > 2 ? std::atoi(argv[2]) : 1;
    if (StartQuarvel() < 0) {
        std::printf("the panel set did not load\n");
        return 1;
    }
    DisplayPanel(Panels().mainPanel);
    ResetLinks();
    // Unlike the stream bench, no --rate is passed, since the cycle polls; each "--tcp 0" adds one
    // sensor, and its real port is read back through tcpPort.
    QStringList args{"--signal", "counter"};
    for (int s = 1; s <= kSensors; ++s)
        args << "--tcp"
             << "0";
    SensorSim sim(args);
    if (!sim.isReady()) {
        std::printf("simulator did not start: %s\n", sim.startError().toLocal8Bit().constData());
        return 1;
    }
    for (int s = 1; s <= kSensors; ++s) {
        SetTcpSlot(s, sim.tcpPort(s));
        if (OpenSlot(s) != 0) {
            std::printf("slot %d did not connect\n", s);
            return 1;
        }
    }
    // The output files live in this temporary directory, which is removed when main returns.
    QTemporaryDir dir;
    RunRecord& record = TheRunRecord();
    // The record is reset before it is filled, so nothing is left from StartQuarvel; all sixteen
    // values are marked for saving.
    record = RunRecord{};
    record.saveData = 1;
    for (int n = 1; n <= 16; ++n)
        record.dataSave[static_cast<std::size_t>(n)] = 1;
    for (int s = 1; s <= kSensors; ++s) {
        const auto index = static_cast<std::size_t>(s);
        record.sensorName[index] = "Sensor " + std::to_string(s);
        record.outputFilePath[index] =
            QDir(dir.path()).filePath(QStringLiteral("poll%1.txt").arg(s)).toStdString();
    }
    TheRunState() = RunState{};
    TheRunState().recordMode = kRecordModePoll;
    TheRunState().recordInterval = static_cast<std::uint16_t>(interval);

    // The single shot fires inside the cycle's own event processing and clears runFlag, which is
    // what makes RunPollingCycle return.
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), [] { TheRunState().runFlag = 0; });
    const double cpu0 = CpuSeconds();
    const double start = Timer();
    RunPollingCycle(WindowSession());
    const double wall = Timer() - start;
    const double cpu = CpuSeconds() - cpu0;
    double rows = 0;
    // Rows are taken as the sum of each slot's sampleCount, with one row per recorded sample.
    for (int s = 1; s <= kSensors; ++s)
        rows += SlotOf(s).sampleCount;
    // cycleCounter gives the passes the cycle made; at the default 20 s with a 1 s interval that
    // is about 20.
    std::printf("8 TCP sensors polled every %d s for %.1f s: %.3f s CPU, %.2f %% of a core, "
                "%d passes, %.0f rows\n",
                interval, wall, cpu, 100.0 * cpu / wall,
                static_cast<int>(TheRunState().cycleCounter), rows);
    ResetLinks();
    ShutDownQuarvel();
    return 0;
}
