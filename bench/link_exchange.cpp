// Request and reply exchanges against quarvel-sensor-sim: how many exchanges a
// second one slot gets through, and the CPU time this process spends on each,
// over loopback TCP and over a pseudo-terminal serial link (unpaced, and
// paced by the simulator at 115200 baud as a real line would be). Each figure
// is for a poll (40-byte reply) and for a stream stop (8-byte reply).
#include "core/frame/frame.h"
#include "core/runtime/event_loop.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "support/link_test_support.h"
#include "support/sensor_sim.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QApplication>

#include <cstdio>
#include <ctime>

namespace {

constexpr double kSecondsPerFigure = 3.0;

void Measure(const char* link, const char* request, std::uint8_t command)
{
    long long exchanges = 0;
    long long failures = 0;
    const std::clock_t cpuStart = std::clock();
    const double start = Timer();
    while (Timer() - start < kSecondsPerFigure) {
        BuildRequest(Links().request, command, 0, 0, 0);
        if (ExchangeRequest(Links(), 8) == 1)
            ++exchanges;
        else
            ++failures;
    }
    const double wall = Timer() - start;
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double total = static_cast<double>(exchanges + failures);
    std::printf("%-26s %-12s %9.0f exchanges/s  %7.1f us CPU/exchange  %5.1f %% of a core"
                "  (%lld failed)\n",
                link, request, static_cast<double>(exchanges) / wall,
                total > 0 ? 1e6 * cpu / total : 0.0, 100.0 * cpu / wall, failures);
}

bool Run(const char* name, const QStringList& simArgs, bool serial)
{
    ResetLinks();
    ComPortsDir dir;
    SensorSim sim(simArgs);
    if (!sim.isReady()) {
        std::printf("%s: simulator did not start: %s\n", name,
                    sim.startError().toLocal8Bit().constData());
        return false;
    }
    if (serial) {
        dir.map(1, sim.ptyPath(1));
        SetSerialSlot(1, 1);
    } else {
        SetTcpSlot(1, sim.tcpPort(1));
    }
    if (OpenSlot(1) != 0) {
        std::printf("%s: open failed: %s\n", name, Links().linkErrorText.c_str());
        return false;
    }
    Links().currentSlot = 1;
    Measure(name, "poll", kCommandPoll);
    Measure(name, "stream stop", kCommandStream);
    ResetLinks();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseEventLoop();
    QApplication app(argc, argv);
    EventLoopChosen();
    bool ok = Run("TCP loopback", {"--tcp", "0"}, false);
    ok = Run("pty serial, unpaced", {"--serial", "--baud", "0"}, true) && ok;
    ok = Run("pty serial, 115200 baud", {"--serial", "--baud", "115200"}, true) && ok;
    return ok ? 0 : 1;
}
