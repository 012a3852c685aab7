// A simulated sensor's TCP server on 127.0.0.1: one client at a time, a new
// connection replaces the old one.
#pragma once

#include "sensor_link.h"

#include <QTcpServer>
#include <QTcpSocket>

class TcpLink : public SensorLink {
    Q_OBJECT
public:
    explicit TcpLink(QObject* parent = nullptr);

    // Listens on 127.0.0.1:port (0 = any free port); false with error set on failure.
    bool listen(quint16 port, QString& error);

    qint64 writeSome(const char* data, qint64 size) override;
    void drop() override;
    QByteArray describe() const override;
    bool paced() const override { return false; }

private:
    void onNewConnection();
    void onReadyRead();
    void release(QTcpSocket* socket);

    QTcpServer server_;
    QTcpSocket* client_ = nullptr; // owned; released in release() or drop()
};
