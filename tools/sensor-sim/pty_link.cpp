/*
 * Opens a pseudo-terminal pair in raw mode, keeps both ends open and watches the non-blocking
 * master with two notifiers. Data read from the master is emitted as bytesArrived, and a full
 * master arms a notifier that emits writable. drop() stops both notifiers and polls every 10 ms
 * until the client has read what was already written or a second has passed. It then closes both
 * ends, removes its own symlink and emits closed.
 */
#include "pty_link.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kReadChunk = 4096;

QString ErrnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyLink::PtyLink(QObject* parent) : SensorLink(parent)
{
    connect(&drainPoll_, &QTimer::timeout, this, &PtyLink::onDrainPoll);
}

PtyLink::~PtyLink()
{
    closeAll();
}

bool PtyLink::open(const QString& linkPath, QString& error)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = ErrnoText("posix_openpt");
        return false;
    }
    char name[128] = {};
    // The slave can be opened only after grantpt and unlockpt succeed; ptsname_r writes its path
    // into name, which is used for opening, for the symlink and by describe().
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        error = ErrnoText("pseudo-terminal set-up");
        closeAll();
        return false;
    }
    const int flags = fcntl(master_, F_GETFL);
    // Non-blocking, so a read with nothing waiting or a write with no room returns EAGAIN instead
    // of stalling the event loop.
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios mode{};
    if (slave_ < 0 || tcgetattr(slave_, &mode) != 0) {
        error = ErrnoText("opening the pseudo-terminal slave");
        closeAll();
        return false;
    }
    // Raw mode turns off echo, line editing and byte translation, so frames pass unchanged in both
    // directions.
    cfmakeraw(&mode);
    if (tcsetattr(slave_, TCSANOW, &mode) != 0) {
        error = ErrnoText("raw mode");
        closeAll();
        return false;
    }

    if (!linkPath.isEmpty()) {
        const QByteArray path = QFile::encodeName(linkPath);
        struct stat info {};
        // lstat looks at the path itself, so an existing symlink is recognised and replaced even
        // when its target no longer exists.
        if (lstat(path.constData(), &info) == 0) {
            if (!S_ISLNK(info.st_mode)) {
                error = QStringLiteral("%1 exists and is not a symlink").arg(linkPath);
                closeAll();
                return false;
            }
            ::unlink(path.constData());
        }
        if (::symlink(name, path.constData()) != 0) {
            error = ErrnoText("symlink");
            closeAll();
            return false;
        }
        linkPath_ = linkPath;
    }

    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &PtyLink::onReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // Armed only by writeSome on a full master; the handler disarms it first, so writable() comes
    // once per full write.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        writeNotifier_->setEnabled(false);
        emit writable();
    });
    return true;
}

QByteArray PtyLink::describe() const
{
    QByteArray text = "serial " + QFile::encodeName(slavePath_);
    if (!linkPath_.isEmpty())
        text += ' ' + QFile::encodeName(linkPath_);
    return text;
}

void PtyLink::onReadable()
{
    char buffer[kReadChunk];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
        emit bytesArrived(QByteArray(buffer, static_cast<qsizetype>(n)));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // Not expected while the slave is held open: stop listening rather
        // than spin on a descriptor that stays readable.
        readNotifier_->setEnabled(false);
    }
}

qint64 PtyLink::writeSome(const char* data, qint64 size)
{
    // While draining after drop() new writes are refused, so only the frames already written reach
    // the client.
    if (master_ < 0 || dropping_)
        return -1;
    const ssize_t n = ::write(master_, data, static_cast<std::size_t>(size));
    if (n >= 0)
        return n;
    if (errno == EAGAIN || errno == EINTR) {
        writeNotifier_->setEnabled(true);
        return 0;
    }
    return -1;
}

void PtyLink::drop()
{
    if (master_ < 0 || dropping_)
        return;
    // Closing the master hangs the slave up and discards what the client has
    // not read yet: let it read the frames already written first (at most 1 s).
    dropping_ = true;
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    drainTimer_.start();
    drainPoll_.start(10);
}

void PtyLink::onDrainPoll()
{
    int unread = 0;
    // FIONREAD on the slave counts bytes the client has not read yet; polling goes on while some
    // remain and less than 1000 ms have passed since drop(), and an ioctl failure closes at once.
    if (ioctl(slave_, FIONREAD, &unread) == 0 && unread > 0 && !drainTimer_.hasExpired(1000))
        return;
    drainPoll_.stop();
    closeAll();
    dropping_ = false;
    emit closed();
}

void PtyLink::closeAll()
{
    readNotifier_.reset();
    writeNotifier_.reset();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = -1;
    slave_ = -1;
    if (!linkPath_.isEmpty()) {
        // Only our own link is removed.
        const QByteArray path = QFile::encodeName(linkPath_);
        char target[256] = {};
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        // readlink does not end the text with a zero byte, so only n bytes are compared; a link
        // that now points elsewhere is left in place.
        if (n > 0 && QFile::encodeName(slavePath_) == QByteArray(target, n))
            ::unlink(path.constData());
        linkPath_.clear();
    }
}
