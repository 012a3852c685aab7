#include "core/runtime/platform/stop_signals.h"

#include <QTimer>

#include <csignal>

namespace {

std::function<void()>* stopAction = nullptr; // one per process: signals reach the process
volatile std::sig_atomic_t stopNoted = 0;    // one per process: signals reach the process

extern "C" void NoteStop(int)
{
    stopNoted = 1;
}

} // namespace

// Ctrl+C and Ctrl+Break stop the run; there is no hang-up on Windows.
void InstallSignalActions(std::function<void()> stop, std::function<void()> /*hangUp*/)
{
    stopAction = new std::function<void()>(std::move(stop));
    std::signal(SIGINT, NoteStop);
    std::signal(SIGBREAK, NoteStop);
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [] {
        if (stopNoted != 0) {
            stopNoted = 0;
            (*stopAction)();
        }
    });
    poll->start(100);
}
