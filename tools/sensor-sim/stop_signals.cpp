/*
 * Turns SIGINT and SIGTERM into the stopRequested Qt signal. The handler writes the signal number
 * as one byte into a non-blocking socket pair, and a notifier in the event loop reads the bytes
 * back, emitting once per byte.
 */
#include "stop_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Kept at namespace level because the handler cannot reach an object.
int gPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signalNumber)
{
    // errno is restored so the interrupted code sees its own value.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::~StopSignals()
{
    notifier_.reset();
}

bool StopSignals::install(QString& error)
{
    // With non-blocking ends, a full buffer makes the handler's write fail instead of blocking,
    // and the read loop stops once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipe) != 0) {
        error = QStringLiteral("socketpair: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(gPipe[0], &byte, 1) == 1)
            emit stopRequested(byte);
    });

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With SIGPIPE ignored, writing to a closed peer returns an error instead of ending the
    // process.
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0 ||
        sigaction(SIGPIPE, &ignore, nullptr) != 0) {
        error = QStringLiteral("sigaction: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
