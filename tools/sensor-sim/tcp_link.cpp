#include "tcp_link.h"

namespace {

// Bounds of what the sockets buffer in each direction.
constexpr qint64 kReadBufferSize = 4096;
constexpr qint64 kMaxWriteBacklog = 64 * 1024;

} // namespace

TcpLink::TcpLink(QObject* parent) : SensorLink(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &TcpLink::onNewConnection);
}

bool TcpLink::listen(quint16 port, QString& error)
{
    if (server_.listen(QHostAddress::LocalHost, port))
        return true;
    error =
        QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server_.errorString());
    return false;
}

QByteArray TcpLink::describe() const
{
    return "tcp 127.0.0.1:" + QByteArray::number(server_.serverPort());
}

void TcpLink::onNewConnection()
{
    // When several connections are pending, each replaces the one before it, and only the last one
    // stays.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (client_) {
            release(client_);
            emit closed();
        }
        client_ = socket;
        socket->setReadBufferSize(kReadBufferSize);
        connect(socket, &QTcpSocket::readyRead, this, &TcpLink::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &TcpLink::writable);
        // Ignores a socket that has already been replaced or released.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket != client_)
                return;
            release(socket);
            emit closed();
        });
        emit opened();
    }
}

void TcpLink::release(QTcpSocket* socket)
{
    // Cutting its signals first keeps a released socket from reaching onReadyRead or the
    // disconnected handler. abort discards any unwritten bytes.
    socket->disconnect(this);
    if (socket == client_)
        client_ = nullptr;
    socket->abort();
    socket->deleteLater();
}

void TcpLink::onReadyRead()
{
    // A request handled here can drop the client: look it up for every read.
    while (QTcpSocket* socket = client_) {
        if (socket->bytesAvailable() <= 0)
            break;
        emit bytesArrived(socket->read(kReadBufferSize));
    }
}

qint64 TcpLink::writeSome(const char* data, qint64 size)
{
    QTcpSocket* socket = client_;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return -1;
    // Returning 0 tells the sensor to wait until bytesWritten, relayed as writable, calls it
    // again.
    if (socket->bytesToWrite() >= kMaxWriteBacklog)
        return 0;
    return socket->write(data, size);
}

void TcpLink::drop()
{
    if (!client_)
        return;
    QTcpSocket* socket = client_;
    // Unlike release, this closes the socket gracefully, and the socket deletes itself once
    // disconnected.
    socket->disconnect(this);
    client_ = nullptr;
    // What was written still goes out before the connection closes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    emit closed();
}
