// Nested event processing: how a long operation lets callbacks run.
#include "core/runtime/runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

std::atomic<bool> eventsEnded{false}; // one per process: the window system is gone

constexpr double kDefaultIdleWait = 0.010; // seconds
constexpr double kLongestIdleWait = 60.0;

// Single-shot timer that bounds the idle wait of ProcessSystemEvents. Precise:
// a caller's bound is often the time left until its deadline. One per thread
// that runs events: a timer works only in its own thread's event loop.
QTimer& WakeUpTimer()
{
    thread_local const std::unique_ptr<QTimer> timer = [] {
        auto t = std::make_unique<QTimer>();
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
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
//     event arrives, bounded by a single-shot timer (10 ms, or the caller's
//     bound), delivers that event and returns. An idle caller therefore
//     sleeps instead of spinning a core.
int ProcessSystemEvents()
{
    return ProcessSystemEventsFor(kDefaultIdleWait);
}

int ProcessSystemEventsFor(double seconds)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || eventsEnded.load())
        return 0;
    if (dispatcher->processEvents(QEventLoop::AllEvents))
        return 0;
    // A bound below 1 ms would be a 0 ms timer: a busy loop. The caller
    // tests its own time after the call.
    const double bounded = std::clamp(seconds, 0.001, kLongestIdleWait);
    const int ms = static_cast<int>(std::ceil(bounded * 1000.0));
    QTimer& wakeUp = WakeUpTimer();
    wakeUp.start(ms);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wakeUp.stop();
    return 0;
}

void ProcessEventsExceptNotifiersFor(double seconds, const WaitDone& done)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || eventsEnded.load())
        return;
    const auto flags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::WaitForMoreEvents;
    const double end = Timer() + std::min(seconds, kLongestIdleWait);
    QTimer& wakeUp = WakeUpTimer();
    for (double left = end - Timer(); left > 0.0005 && !(done != nullptr && done());
         left = end - Timer()) {
        wakeUp.start(std::max(1, static_cast<int>(std::ceil(left * 1000.0))));
        dispatcher->processEvents(flags);
    }
    wakeUp.stop();
}

void EndEventProcessing()
{
    eventsEnded.store(true);
}
