// What nested event processing costs when nothing happens, and what it gets
// done when work keeps coming. Prints the process CPU time of
//   - ProcessSystemEvents called in a loop for 10 s with nothing to do,
//   - a plain busy QCoreApplication::processEvents loop for 2 s,
// and, with a 0 ms timer ticking all the time, how many ticks each loop
// delivers in 2 s. Runs on the offscreen platform unless told otherwise.
#include "core/runtime/event_loop.h"
#include "ui/platform/ui_platform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

struct Figures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long long calls = 0;
};

Figures Measure(double seconds, const std::function<void()>& step)
{
    Figures f;
    const std::clock_t cpuStart = std::clock();
    const double start = Timer();
    while (Timer() - start < seconds) {
        step();
        ++f.calls;
    }
    f.wallSeconds = Timer() - start;
    f.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return f;
}

void Print(const char* what, const Figures& f)
{
    std::printf("%-44s %6.2f s wall  %6.3f s CPU  %5.1f %% of a core  %12lld calls\n", what,
                f.wallSeconds, f.cpuSeconds, 100.0 * f.cpuSeconds / f.wallSeconds, f.calls);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseEventLoop();
    QApplication app(argc, argv);
    EventLoopChosen();

    std::printf("Idle (nothing pending):\n");
    Print("ProcessSystemEvents loop, 10 s", Measure(10.0, [] { ProcessSystemEvents(); }));
    Print("busy QCoreApplication::processEvents, 2 s",
          Measure(2.0, [] { QCoreApplication::processEvents(); }));

    std::printf("Busy (a 0 ms timer ticking all the time):\n");
    long long ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    Print("ProcessSystemEvents loop, 2 s", Measure(2.0, [] { ProcessSystemEvents(); }));
    std::printf("%-44s %lld\n", "  timer ticks delivered", ticks);
    ticks = 0;
    Print("busy QCoreApplication::processEvents, 2 s",
          Measure(2.0, [] { QCoreApplication::processEvents(); }));
    std::printf("%-44s %lld\n", "  timer ticks delivered", ticks);
    return 0;
}
