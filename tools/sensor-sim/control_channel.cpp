/*
 * Splits the bytes read from a descriptor into lines. start either arms a read notifier or, for an
 * unusable descriptor, reports end of input on a later event-loop turn. Each newline emits the
 * pending bytes without the newline or a trailing CR. End of file or a read error emits any
 * unterminated last line, then endOfInput.
 */
#include "control_channel.h"

#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype kMaxLine = 4096; // longer lines are cut here

} // namespace

ControlChannel::ControlChannel(int fd, QObject* parent) : QObject(parent), fd_(fd) {}

void ControlChannel::start()
{
    if (fcntl(fd_, F_GETFD) < 0) {
        QTimer::singleShot(0, this, &ControlChannel::endOfInput);
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ControlChannel::onReadable);
}

void ControlChannel::onReadable()
{
    char buffer[1024];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        notifier_.reset();
        if (!pending_.isEmpty())
            emit lineReceived(std::exchange(pending_, {}));
        emit endOfInput();
        return;
    }
    for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (c == '\n') {
            QByteArray line = std::exchange(pending_, {});
            if (line.endsWith('\r'))
                line.chop(1);
            emit lineReceived(line);
        } else if (pending_.size() < kMaxLine) {
            // A 5000-byte line is emitted as its first 4096 bytes.
            pending_.append(c); // beyond kMaxLine the rest of the line is dropped
        }
    }
}
