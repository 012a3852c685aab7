// A simulated sensor's serial link: the master side of a pseudo-terminal pair
// in raw mode. The program opens the slave path as its serial port.
#pragma once

#include "sensor_link.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>

class PtyLink : public SensorLink {
    Q_OBJECT
public:
    explicit PtyLink(QObject* parent = nullptr);
    ~PtyLink() override;

    // Creates the pair and, when linkPath is not empty, a symlink to the
    // slave there; false with error set on failure.
    bool open(const QString& linkPath, QString& error);

    qint64 writeSome(const char* data, qint64 size) override;
    void drop() override;
    QByteArray describe() const override;
    bool paced() const override { return true; }

private:
    void onReadable();
    void onDrainPoll();
    void closeAll();

    int master_ = -1;
    int slave_ = -1; // held open so the master never sees a hang-up between clients
    QString slavePath_;
    QString linkPath_;
    bool dropping_ = false;
    QElapsedTimer drainTimer_;
    QTimer drainPoll_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};
