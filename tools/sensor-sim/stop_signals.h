// SIGINT and SIGTERM turned into a Qt signal: the handler only writes the
// signal number to a socket pair, read back in the event loop.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

class StopSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StopSignals() override;

    // Installs the handlers (and ignores SIGPIPE); false with error on failure.
    bool install(QString& error);

signals:
    void stopRequested(int signalNumber);

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};
