// The event loop and nested event processing.
#include "shell/platform/ui_state.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

QEventLoop* runLoop = nullptr;

// Single-shot timer that bounds the idle wait of ProcessSystemEvents.
QTimer& WakeUpTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(qApp);
        t->setSingleShot(true);
        t->setInterval(10);
        return t;
    }();
    return *timer;
}

} // namespace

int RunUserInterface()
{
    if (QCoreApplication::instance() == nullptr || runLoop != nullptr)
        return -1;
    // Panels are never closed by Qt itself; only QuitUserInterface ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    runLoop = &loop;
    const int code = loop.exec();
    runLoop = nullptr;
    return code;
}

// The loop is told to end; it ends when control is back in it, after every
// callback and nested event processing (or modal dialog) above it has returned.
int QuitUserInterface(int code)
{
    if (runLoop != nullptr)
        runLoop->exit(code);
    return UIE_NO_ERROR;
}

// How it decides whether to wait:
//  1. One non-blocking pass of the thread's event dispatcher delivers whatever
//     is ready now: posted events (queued signals, deferred work), expired
//     timers, ready socket notifiers and window-system input. The dispatcher
//     reports whether it delivered anything.
//  2. If it did, the call returns at once, so a caller that loops on it while
//     data keeps arriving never waits; events that the callbacks just posted
//     are taken by the next call.
//  3. If nothing was ready, the call blocks in the dispatcher until the next
//     event arrives, bounded by a 10 ms single-shot timer, delivers that event
//     and returns. An idle caller therefore sleeps instead of spinning a core.
int ProcessSystemEvents()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr)
        return UIE_NO_ERROR;
    if (dispatcher->processEvents(QEventLoop::AllEvents))
        return UIE_NO_ERROR;
    QTimer& wakeUp = WakeUpTimer();
    wakeUp.start();
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wakeUp.stop();
    return UIE_NO_ERROR;
}
