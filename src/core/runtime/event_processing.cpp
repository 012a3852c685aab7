// Nested event processing: how a long operation lets callbacks run.
#include "core/runtime/runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Single-shot timer that bounds the idle wait of ProcessSystemEvents.
QTimer& WakeUpTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setInterval(10);
        return t;
    }();
    return *timer;
}

} // namespace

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
        return 0;
    if (dispatcher->processEvents(QEventLoop::AllEvents))
        return 0;
    QTimer& wakeUp = WakeUpTimer();
    wakeUp.start();
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wakeUp.stop();
    return 0;
}
