// The stream cycle (record mode 2) end to end: eight TCP sensors of
// quarvel-sensor-sim stream counter frames as fast as asked; the cycle takes
// them, shows them on the main window (offscreen, first page displayed) and
// appends a row per frame to eight output files. Prints, per scenario:
//   - rows recorded per second (all slots together),
//   - CPU time of this process per recorded row and in % of a core,
//   - frames the simulator sent against rows recorded (nothing may be lost).
// Then the floor: the simplest loop that does the same I/O at the flood rate,
// and the program's rows/s as a fraction of it. Then what refreshing the
// displays and appending one row cost on their own.
// In a run the displays are refreshed at most 25 times a second. The
// scenarios marked "trends open" have the trends window open on sensor 1.
//
//   acquisition_stream [seconds per scenario, default 5] [trends | only RATE [hidden | trends]]
// With "trends": only the 8 x 1000 and flood scenarios, trends window closed
// and open in turn, three rounds. With "only RATE": the one scenario at RATE
// frames/s per sensor, window shown unless "hidden" follows, trends window
// open when "trends" follows (for a profiler).
#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "app/startup.h"
#include "core/output/run_record.h"
#include "core/runtime/event_loop.h"
#include "display/value_displays.h"
#include "link/link_state.h"
#include "link/ports/tcp_client.h"
#include "stream_floor.h"
#include "support/link_test_support.h"
#include "support/sensor_sim.h"
#include "trends/trend_window.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace {

constexpr int kSensors = 8;
double lastRowsPerSecond = 0; // of the last scenario

double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Output files with their headers for slots 1 to 8, all values saved.
void PrepareOutputFiles(const QTemporaryDir& dir, int saveData)
{
    RunRecord& record = TheRunRecord();
    record = RunRecord{};
    record.saveData = saveData;
    for (int n = 1; n <= 16; ++n)
        record.dataSave[static_cast<std::size_t>(n)] = 1;
    for (int s = 1; s <= kSensors; ++s) {
        const auto index = static_cast<std::size_t>(s);
        record.sensorName[index] = "Sensor " + std::to_string(s);
        record.outputFilePath[index] =
            QDir(dir.path()).filePath(QStringLiteral("bench%1.txt").arg(s)).toStdString();
        QFile file(QString::fromStdString(record.outputFilePath[index]));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            !WriteOutputHeader(file, TheRunRecord(), record.sensorName[index]))
            std::fprintf(stderr, "cannot write %s\n", record.outputFilePath[index].c_str());
    }
}

double TotalSamples()
{
    double total = 0;
    for (int s = 1; s <= kSensors; ++s)
        total += SlotOf(s).sampleCount;
    return total;
}

// One stream run of `seconds`, then the sensors are silenced and what is under
// way is taken in before the run ends.
bool Scenario(const char* name, const QString& rate, int saveData, bool shown, double seconds,
              bool trends = false)
{
    if (shown)
        DisplayPanel(Panels().mainPanel);
    else
        HidePanel(Panels().mainPanel);
    // The trends window open on sensor 1, following the run, or closed.
    if (trends)
        ShowTrendsWindow();
    else if (TrendsWindow() != nullptr)
        TrendsWindow()->hide();
    ResetLinks();
    QStringList args{"--signal", "counter", "--rate", rate};
    for (int s = 1; s <= kSensors; ++s)
        args << "--tcp"
             << "0";
    SensorSim sim(args);
    if (!sim.isReady()) {
        std::printf("%s: simulator did not start: %s\n", name,
                    sim.startError().toLocal8Bit().constData());
        return false;
    }
    for (int s = 1; s <= kSensors; ++s) {
        SetTcpSlot(s, sim.tcpPort(s));
        if (OpenSlot(s) != 0) {
            std::printf("%s: slot %d did not connect\n", name, s);
            return false;
        }
    }
    QTemporaryDir dir;
    PrepareOutputFiles(dir, saveData);
    TheRunState() = RunState{};
    TheRunState().recordMode = kRecordModeStream;

    double startSamples = 0;
    double startCpu = 0;
    double startWall = 0;
    double measuredRows = 0;
    double measuredCpu = 0;
    double measuredWall = 0;
    bool started = false;
    bool silenced = false;
    double lastTotal = -1;
    double quietSince = 0;
    // The watcher runs inside the cycle's gathers and wakes them: a tenth of a
    // second keeps its own cost out of the figures (the window program has no
    // timer as fast as this while it records).
    QTimer watcher;
    watcher.setInterval(100);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const double now = Timer();
        const double total = TotalSamples();
        if (!started) { // measure from the first frame on
            if (total > 0) {
                started = true;
                startSamples = total;
                startCpu = CpuSeconds();
                startWall = now;
            }
            return;
        }
        if (!silenced) {
            if (now - startWall < seconds)
                return;
            measuredRows = total - startSamples;
            measuredCpu = CpuSeconds() - startCpu;
            measuredWall = now - startWall;
            sim.control(QStringLiteral("fault all silence/data on"));
            silenced = true;
            lastTotal = total;
            quietSince = Timer();
            return;
        }
        if (total != lastTotal) {
            lastTotal = total;
            quietSince = now;
        } else if (now - quietSince > 0.5) {
            TheRunState().runFlag = 0;
        }
    });
    watcher.start();
    RunStreamCycle(WindowSession());
    watcher.stop();

    auto counts = sim.stop();
    long long sent = 0;
    for (int s = 1; s <= kSensors; ++s)
        sent += counts[s].frames - 1; // less the stream start reply
    const double recorded = TotalSamples();
    lastRowsPerSecond = measuredWall > 0 ? measuredRows / measuredWall : 0.0;
    std::printf("%-34s %9.0f rows/s  %6.1f us CPU/row  %5.1f %% of a core  "
                "frames sent %lld, rows recorded %.0f, lost %.0f\n",
                name, measuredWall > 0 ? measuredRows / measuredWall : 0.0,
                measuredRows > 0 ? 1e6 * measuredCpu / measuredRows : 0.0,
                measuredWall > 0 ? 100.0 * measuredCpu / measuredWall : 0.0, sent, recorded,
                static_cast<double>(sent) - recorded);
    ResetLinks();
    return static_cast<double>(sent) == recorded;
}

// A reading whose values and count differ from the last one's, as in a run.
Reading ChangingReading(int slot)
{
    static std::uint64_t count = 0;
    ++count;
    Reading reading{slot, CurrentValues(), {}, count};
    for (std::size_t i = 0; i < reading.values.size(); ++i)
        reading.values[i] = static_cast<std::int16_t>(count + i);
    return reading;
}

// What one call costs, measured over `seconds`; events are processed every
// 1000 calls so that the window repaints what changed.
void PerCall(const char* name, const std::function<void(int)>& call, double seconds)
{
    long long calls = 0;
    const double cpu0 = CpuSeconds();
    const double start = Timer();
    while (Timer() - start < seconds) {
        for (int i = 0; i < 1000; ++i, ++calls)
            call(static_cast<int>(calls % kSensors) + 1);
        ProcessSystemEvents();
    }
    const double cpu = CpuSeconds() - cpu0;
    std::printf("%-34s %9.2f us CPU/call (%lld calls)\n", name,
                1e6 * cpu / static_cast<double>(calls), calls);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseEventLoop();
    QApplication app(argc, argv);
    EventLoopChosen();
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (StartQuarvel() < 0) {
        std::printf("the panel set did not load\n");
        return 1;
    }
    std::printf("8 TCP sensors, record mode 2, %.0f s per figure, first page shown "
                "(offscreen)\n",
                seconds);
    bool ok = true;
    if (argc > 2 && std::string(argv[2]) == "trends") {
        // The trends window closed and open in turn, three times, for a
        // comparison on a busy machine.
        for (int round = 0; round < 3; ++round) {
            ok = Scenario("8 x 1000 frames/s", "1000", 1, true, seconds) && ok;
            ok = Scenario("8 x 1000 frames/s, trends open", "1000", 1, true, seconds, true) && ok;
            ok = Scenario("8 x 100000 frames/s (flood)", "100000", 1, true, seconds) && ok;
            ok = Scenario("8 x 100000 frames/s (flood), trends open", "100000", 1, true, seconds,
                          true) &&
                 ok;
        }
        ShutDownQuarvel();
        return ok ? 0 : 1;
    }
    if (argc > 3 && std::string(argv[2]) == "only") {
        const std::string extra = argc > 4 ? argv[4] : "";
        const bool hidden = extra == "hidden";
        const bool trends = extra == "trends";
        const std::string name = std::string("8 x ") + argv[3] + " frames/s" +
                                 (hidden   ? ", window hidden"
                                  : trends ? ", trends open"
                                           : "");
        ok = Scenario(name.c_str(), QString::fromLocal8Bit(argv[3]), 1, !hidden, seconds, trends);
        ShutDownQuarvel();
        return ok ? 0 : 1;
    }
    ok = Scenario("8 x 100 frames/s", "100", 1, true, seconds) && ok;
    ok = Scenario("8 x 100 frames/s, window hidden", "100", 1, false, seconds) && ok;
    ok = Scenario("8 x 1000 frames/s", "1000", 1, true, seconds) && ok;
    ok = Scenario("8 x 1000 frames/s, window hidden", "1000", 1, false, seconds) && ok;
    ok = Scenario("8 x 1000 frames/s, trends open", "1000", 1, true, seconds, true) && ok;
    ok = Scenario("8 x 1000 frames/s, save-data off", "1000", 0, true, seconds) && ok;
    ok = Scenario("8 x 3000 frames/s", "3000", 1, true, seconds) && ok;
    ok = Scenario("8 x 10000 frames/s", "10000", 1, true, seconds) && ok;
    ok = Scenario("8 x 100000 frames/s (flood), trends open", "100000", 1, true, seconds, true) &&
         ok;
    ok = Scenario("8 x 100000 frames/s (flood)", "100000", 1, true, seconds) && ok;
    const double program = lastRowsPerSecond;
    const double floor = StreamFloorRowsPerSecond("100000", seconds);
    std::printf("%-34s %9.0f rows/s  (one thread: poll, check, format, one write per row)\n"
                "%-34s %9.2f of the floor\n",
                "floor, 8 x 100000 frames/s", floor, "program (flood)",
                floor > 0 ? program / floor : 0.0);
    DisplayPanel(Panels().mainPanel);

    QTemporaryDir dir;
    PrepareOutputFiles(dir, 1);
    PerCall(
        "one slot's 18 displays, new values",
        [](int s) {
            ValueDisplaySink().takeReading(ChangingReading(s));
            ValueDisplaySink().catchUp(true);
        },
        2.0);
    PerCall(
        "refresh with repaint, all 8 slots",
        [](int) {
            for (int s = 1; s <= kSensors; ++s)
                ValueDisplaySink().takeReading(ChangingReading(s));
            ValueDisplaySink().catchUp(true);
            QApplication::processEvents();
        },
        2.0);
    PerCall(
        "AppendOutputRow (one write)",
        [](int s) {
            AcquisitionSession& session = WindowSession();
            AppendOutputRow(session.outputFiles().files(), session.record(),
                            session.record().outputFilePath[static_cast<std::size_t>(s)],
                            session.currentValues(), session.clock().now());
        },
        2.0);
    ShutDownQuarvel();
    return ok ? 0 : 1;
}
