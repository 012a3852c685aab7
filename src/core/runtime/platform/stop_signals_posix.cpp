/*
 * Turns SIGINT, SIGTERM and SIGHUP into calls on the program's thread. The handler writes the
 * signal number as one byte into a socket pair. A QSocketNotifier on the other end reads that byte
 * and calls hangUp for SIGHUP and stop for the others.
 */
#include "core/runtime/platform/stop_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1}; // one per process: signals reach the process

extern "C" void NoteSignal(int number)
{
    const char byte = static_cast<char>(number);
    // The handler only calls write and saves errno, which is restored so the interrupted code sees
    // its own value.
    const int saved = errno;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void InstallSignalActions(std::function<void()> stop, std::function<void()> hangUp)
{
    // If the pair cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // Lives as long as the application object, which deletes it.
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [stop, hangUp] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) != 1)
            return;
        if (byte == SIGHUP)
            hangUp();
        else
            stop();
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Blocking system calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(number, &action, nullptr);
}
