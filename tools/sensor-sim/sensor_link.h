// The transport of one simulated sensor: a TCP server with one client at a
// time, or the master side of a pseudo-terminal.
#pragma once

#include <QByteArray>
#include <QObject>

class SensorLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Writes what the link takes now: the number of bytes taken, 0 when it is
    // full (writable() follows), -1 when there is no peer (the bytes are lost).
    virtual qint64 writeSome(const char* data, qint64 size) = 0;

    // Closes the link to the peer (the disconnect fault).
    virtual void drop() = 0;

    // The part of the start line after "sensor N ", e.g. "tcp 127.0.0.1:40123".
    virtual QByteArray describe() const = 0;

    // Serial links model a line speed; TCP does not.
    virtual bool paced() const = 0;

signals:
    void bytesArrived(const QByteArray& bytes);
    void writable();
    void opened(); // a peer connected (TCP)
    void closed(); // the peer went away, or the link was dropped
};
