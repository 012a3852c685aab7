// Start-up time: from the start to the first shown main window.
//
//   bench_startup_time            in this process, offscreen: StartQuarvel until the
//                                 main window is exposed, repeated
//   bench_startup_time --process [runs]
//                                 the real binary under Xvfb: from launching the
//                                 process until the X server maps its window
//                                 (watched with xev), without and with a
//                                 session bus
//
// Prints the figures; measures, never judges.
#include "app/panel_set.h"
#include "app/startup.h"
#include "core/runtime/event_loop.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 10;

void PrintFigures(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%s: no measurement\n", what);
        return;
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("%s: first %.1f ms, median %.1f ms, min %.1f ms, max %.1f ms (%zu runs)\n", what,
                first, ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

int InProcess()
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (StartQuarvel() < 0) {
            std::printf("the panel set did not load\n");
            return 1;
        }
        QWidget* window = PanelWidget(Panels().mainPanel);
        while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 10000) {
                std::printf("the main window was never exposed\n");
                return 1;
            }
        }
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        ShutDownQuarvel();
        DiscardAllPanels();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PrintFigures(qPrintable(QStringLiteral("in process (%1): start to exposed main window")
                                .arg(QGuiApplication::platformName())),
                 ms);

    // The share of loading the 35 panels and laying them out.
    std::vector<double> loading;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (LoadPanelSet() < 0)
            return 1;
        InitPanelLayout();
        loading.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        DiscardPanelSet();
        DiscardAllPanels();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PrintFigures("  of which LoadPanelSet + InitPanelLayout", loading);
    return 0;
}

// Launches the program in `dir` `runs` times with `environment` and takes the
// time until the X server reports its first window mapped, as seen by xev
// watching the root window. Prints the figures under `what`.
void TimeLaunches(const QTemporaryDir& dir, const QProcessEnvironment& environment, int runs,
                  const char* what)
{
    QProcess watcher;
    watcher.start(QStringLiteral("xev"), {QStringLiteral("-root"), QStringLiteral("-event"),
                                          QStringLiteral("substructure")});
    if (!watcher.waitForStarted(5000)) {
        std::printf("xev did not start (x11-utils)\n");
        return;
    }
    QThread::msleep(300); // xev selects its events
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        watcher.readAllStandardOutput();
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.setProcessEnvironment(environment);
        QElapsedTimer timer;
        program.start(dir.filePath(QStringLiteral("quarvel")), {});
        timer.start();
        QByteArray seen;
        bool mapped = false;
        while (!mapped && timer.elapsed() < 20000) {
            if (!watcher.waitForReadyRead(1000))
                continue;
            seen += watcher.readAllStandardOutput();
            mapped = seen.contains("\nMapNotify event") || seen.startsWith("MapNotify event");
        }
        if (mapped)
            ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        program.terminate();
        program.waitForFinished(5000);
        QThread::msleep(200); // its windows go away
    }
    watcher.kill();
    watcher.waitForFinished(5000);
    PrintFigures(what, ms);
}

// Runs on an X server (see main): the real binary, first as on a bare X server
// (no session bus: the first launch has D-Bus start one for the display, the
// later ones find it on the display), then as on a desktop, with a session
// bus of its own.
int RealProcess(int runs)
{
    QTemporaryDir dir;
    const QDir bin(QStringLiteral(QUARVEL_BIN_DIR));
    for (const char* name :
         {"quarvel", "QuarvelV50.uir", "QuarvelConfV50.uir", "QuarvelPWCtrlV50.uir"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(bin.filePath(file), dir.filePath(file))) {
            std::printf("cannot copy %s\n", name);
            return 1;
        }
    }
    // The program runs on this X server whatever platform the caller set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    TimeLaunches(dir, environment, runs,
                 "real binary under Xvfb, no session bus: launch to mapped main window");

    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address")});
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
        std::printf("dbus-daemon did not start (dbus)\n");
        return 1;
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromUtf8(bus.readLine().trimmed()));
    TimeLaunches(dir, environment, runs,
                 "real binary under Xvfb, with a session bus: launch to mapped main window");
    bus.terminate();
    bus.waitForFinished(5000);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--process") {
        QCoreApplication application(argc, argv);
        // The number of launches per figure, ten unless given.
        const int given = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
        const int runs = given > 0 ? given : kRuns;
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            // Again, on an X server of its own.
            return QProcess::execute(QStringLiteral("xvfb-run"),
                                     {QStringLiteral("-a"), QStringLiteral("-s"),
                                      QStringLiteral("-screen 0 1024x768x24"),
                                      QCoreApplication::applicationFilePath(),
                                      QStringLiteral("--process"), QString::number(runs)});
        }
        return RealProcess(runs);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseEventLoop();
    QApplication application(argc, argv);
    EventLoopChosen();
    return InProcess();
}
