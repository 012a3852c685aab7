// The line-based control channel on standard input.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

class ControlChannel : public QObject {
    Q_OBJECT
public:
    explicit ControlChannel(int fd, QObject* parent = nullptr);

    // Starts reading; an unusable descriptor counts as the end of input.
    void start();

signals:
    void lineReceived(const QByteArray& line);
    void endOfInput();

private:
    void onReadable();

    int fd_;
    QByteArray pending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
