#include "link/ports/tcp_client.h"

#include "core/runtime/runtime.h"
#include "link/ports/platform_errors.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Bytes a socket holds for reading before TCP back-pressure holds the sender.
constexpr qint64 kSocketReadBufferSize = 16 * 1024;

struct Conversation {
    std::unique_ptr<QTcpSocket> socket;
    TcpCallbackPtr callback = nullptr;
    void* callbackData = nullptr;
    int disconnectMode = TCP_DISCONNECT_AUTO;
    bool ended = false;           // the server closed it (manual disconnect mode)
    bool inWait = false;          // a blocking wait of ours runs on the socket
    bool missedDataReady = false; // bytes arrived during such a wait
    bool dataReadyPosted = false; // a TCP_DATAREADY is queued in the event loop
    // The socket's read notifier, found at the first HoldTCPDataReady.
    QPointer<QSocketNotifier> readNotifier;
};

} // namespace

struct TcpClient::Table {
    std::map<std::uint32_t, Conversation> conversations;
    std::uint32_t last = 0;
    // Sockets of ended conversations. A conversation may end inside one of
    // its socket's own signals or waits, so its socket is deleted only later,
    // at the start of an operation that runs outside every callback and wait.
    std::vector<std::unique_ptr<QTcpSocket>> closed;
    int busyDepth = 0; // callbacks and blocking socket waits in progress
    // The read notifiers that HoldTCPDataReady turned off, to be turned on again.
    std::vector<QPointer<QSocketNotifier>> held;

    std::uint32_t nextHandle()
    {
        ++last;
        if (last == 0)
            ++last;
        return last;
    }
};

namespace {

using Table = TcpClient::Table;

void DeleteClosedSockets(Table& t)
{
    if (t.busyDepth == 0)
        t.closed.clear();
}

Conversation* Find(Table& t, std::uint32_t handle)
{
    auto& all = t.conversations;
    auto it = all.find(handle);
    return it == all.end() ? nullptr : &it->second;
}

// Ends a conversation without a callback.
void Drop(Table& t, std::uint32_t handle)
{
    auto& all = t.conversations;
    auto it = all.find(handle);
    if (it == all.end())
        return;
    std::unique_ptr<QTcpSocket> socket = std::move(it->second.socket);
    all.erase(it);
    if (!socket)
        return;
    QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
    socket->abort();
    t.closed.push_back(std::move(socket));
}

void Deliver(Table& t, std::uint32_t handle, int event)
{
    Conversation* c = Find(t, handle);
    if (!c || !c->callback)
        return;
    ++t.busyDepth;
    c->callback(handle, event, 0, c->callbackData);
    --t.busyDepth;
}

void DeliverDataReady(Table& t, std::uint32_t handle)
{
    Conversation* c = Find(t, handle);
    if (!c || !c->socket)
        return;
    if (c->inWait) { // our own wait takes the bytes; tell the callback afterwards
        c->missedDataReady = true;
        return;
    }
    if (c->socket->bytesAvailable() > 0)
        Deliver(t, handle, TCP_DATAREADY);
}

void PostDataReady(Table& t, std::uint32_t handle)
{
    Conversation* c = Find(t, handle);
    if (!c || !c->socket || c->dataReadyPosted)
        return;
    c->dataReadyPosted = true;
    // A zero timer, not a queued call: both event loops count a timer among
    // the events a round delivered, while Qt's own loop does not count queued
    // calls, and a wait for bytes ends on a round that delivered something.
    auto* timer = new QTimer(c->socket.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [&t, handle, timer] {
        timer->deleteLater();
        Conversation* posted = Find(t, handle);
        if (!posted)
            return;
        posted->dataReadyPosted = false;
        DeliverDataReady(t, handle);
    });
    timer->start(0);
}

void OnDisconnected(Table& t, std::uint32_t handle)
{
    Conversation* c = Find(t, handle);
    if (!c || c->ended)
        return;
    c->ended = true;
    Deliver(t, handle, TCP_DISCONNECT);
    c = Find(t, handle);
    if (c && c->disconnectMode == TCP_DISCONNECT_AUTO)
        Drop(t, handle);
}

// Marks a blocking wait on the socket; a data-ready that falls into it is
// delivered from the event loop afterwards.
class WaitGuard {
public:
    WaitGuard(Table& t, std::uint32_t handle) : t_(t), handle_(handle)
    {
        ++t_.busyDepth;
        if (Conversation* c = Find(t_, handle_))
            c->inWait = true;
    }
    ~WaitGuard()
    {
        --t_.busyDepth;
        Conversation* c = Find(t_, handle_);
        if (!c)
            return;
        c->inWait = false;
        if (c->missedDataReady) {
            c->missedDataReady = false;
            if (c->socket && c->socket->bytesAvailable() > 0)
                PostDataReady(t_, handle_);
        }
    }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

private:
    Table& t_;
    std::uint32_t handle_;
};

} // namespace

int ConnectToTCPServer(TcpClient& tcp, std::uint32_t& handle, int port, const std::string& host,
                       TcpCallbackPtr callback, void* callbackData, int timeoutMs)
{
    Table& t = tcp.table();
    DeleteClosedSockets(t);
    if (port < 1 || port > 65535 || host.empty() || timeoutMs < 0)
        return kTcpInvalidParameter;

    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(kSocketReadBufferSize);
    QTcpSocket* raw = socket.get();
    raw->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));

    // Wait for the outcome while the user interface stays alive.
    QElapsedTimer clock;
    clock.start();
    while (raw->state() != QAbstractSocket::ConnectedState) {
        if (raw->state() == QAbstractSocket::UnconnectedState)
            return TcpStatusFor(raw->error());
        if (clock.elapsed() >= timeoutMs) {
            raw->abort();
            return kTcpTimeOutErr;
        }
        ProcessSystemEventsFor(static_cast<double>(timeoutMs - clock.elapsed()) / 1000.0);
    }

    const std::uint32_t newHandle = t.nextHandle();
    Conversation& c = t.conversations[newHandle];
    c.socket = std::move(socket);
    c.callback = callback;
    c.callbackData = callbackData;
    QObject::connect(raw, &QTcpSocket::readyRead, raw,
                     [&t, newHandle] { DeliverDataReady(t, newHandle); });
    QObject::connect(raw, &QTcpSocket::disconnected, raw,
                     [&t, newHandle] { OnDisconnected(t, newHandle); });
    handle = newHandle;
    // Bytes that arrived with the connect are announced from the event loop.
    if (raw->bytesAvailable() > 0)
        PostDataReady(t, newHandle);
    return 0;
}

int SetTCPDisconnectMode(TcpClient& tcp, std::uint32_t handle, int mode)
{
    Table& t = tcp.table();
    Conversation* c = Find(t, handle);
    if (!c)
        return kTcpNoConnectionEstablished;
    if (mode != TCP_DISCONNECT_AUTO && mode != TCP_DISCONNECT_MANUAL)
        return kTcpInvalidParameter;
    c->disconnectMode = mode;
    return 0;
}

int DisconnectFromTCPServer(TcpClient& tcp, std::uint32_t handle)
{
    Table& t = tcp.table();
    DeleteClosedSockets(t);
    if (!Find(t, handle))
        return kTcpNoConnectionEstablished;
    Drop(t, handle);
    return 0;
}

void DisconnectAllTCPServers(TcpClient& tcp)
{
    Table& t = tcp.table();
    std::vector<std::uint32_t> handles;
    for (const auto& entry : t.conversations)
        handles.push_back(entry.first);
    for (std::uint32_t handle : handles)
        Drop(t, handle);
    DeleteClosedSockets(t);
}

int ClientTCPWrite(TcpClient& tcp, std::uint32_t handle, const std::uint8_t* bytes, int size,
                   int timeoutMs)
{
    Table& t = tcp.table();
    DeleteClosedSockets(t);
    Conversation* c = Find(t, handle);
    if (!c || c->ended || !c->socket)
        return kTcpNoConnectionEstablished;
    if (size <= 0)
        return 0;
    QTcpSocket* socket = c->socket.get();
    if (socket->write(reinterpret_cast<const char*>(bytes), size) != size)
        return kTcpWriteFailed;
    socket->flush();
    if (socket->bytesToWrite() > 0) {
        WaitGuard guard(t, handle);
        QElapsedTimer clock;
        clock.start();
        while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return kTcpTimeOutErr;
            socket->waitForBytesWritten(static_cast<int>(left));
        }
        if (socket->bytesToWrite() > 0)
            return kTcpWriteFailed;
    }
    return size;
}

int ClientTCPRead(TcpClient& tcp, std::uint32_t handle, std::uint8_t* dest, int size, int timeoutMs)
{
    Table& t = tcp.table();
    DeleteClosedSockets(t);
    Conversation* c = Find(t, handle);
    if (!c || !c->socket)
        return kTcpNoConnectionEstablished;
    if (size <= 0)
        return 0;
    QTcpSocket* socket = c->socket.get();
    if (socket->bytesAvailable() == 0) {
        if (c->ended)
            return kTcpConnectionClosed;
        WaitGuard guard(t, handle);
        if (!socket->waitForReadyRead(std::max(timeoutMs, 0)))
            return socket->state() == QAbstractSocket::ConnectedState ? kTcpTimeOutErr
                                                                      : kTcpConnectionClosed;
    }
    const qint64 n = socket->read(reinterpret_cast<char*>(dest), size);
    if (n < 0)
        return kTcpReadFailed;
    return static_cast<int>(n);
}

int ClientTCPBytesWaiting(TcpClient& tcp, std::uint32_t handle)
{
    Table& t = tcp.table();
    Conversation* c = Find(t, handle);
    if (!c || !c->socket)
        return kTcpNoConnectionEstablished;
    return static_cast<int>(std::min<qint64>(c->socket->bytesAvailable(), 0x7fffffff));
}

void ResumeTCPDataReady(TcpClient& tcp, std::uint32_t handle)
{
    Table& t = tcp.table();
    Conversation* c = Find(t, handle);
    if (c && c->socket && c->socket->bytesAvailable() > 0)
        PostDataReady(t, handle);
}

// A socket reads through the read notifier of its socket engine, a child of
// the socket; turning it off takes the descriptor out of the event loop's
// poll. Only notifiers that were on are held, and only those are turned on
// again: one the socket turned off itself (its buffer full) stays off.
void HoldTCPDataReady(TcpClient& tcp, bool hold)
{
    Table& t = tcp.table();
    auto& held = t.held;
    if (!hold) {
        for (const QPointer<QSocketNotifier>& notifier : held) {
            if (notifier)
                notifier->setEnabled(true);
        }
        held.clear();
        return;
    }
    for (auto& entry : t.conversations) {
        Conversation& c = entry.second;
        if (!c.socket)
            continue;
        if (!c.readNotifier) {
            for (QSocketNotifier* notifier : c.socket->findChildren<QSocketNotifier*>()) {
                if (notifier->type() == QSocketNotifier::Read) {
                    c.readNotifier = notifier;
                    break;
                }
            }
        }
        if (c.readNotifier && c.readNotifier->isEnabled()) {
            c.readNotifier->setEnabled(false);
            held.push_back(c.readNotifier);
        }
    }
}

TcpClient::TcpClient() : table_(std::make_unique<Table>()) {}

TcpClient::~TcpClient()
{
    DisconnectAllTCPServers(*this);
}
