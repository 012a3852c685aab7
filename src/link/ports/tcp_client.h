// TCP client conversations. Each conversation has a handle (never 0, never
// reused by its TcpClient) and a callback that is called on the
// user-interface thread, while events are processed, with the conversation
// events below. Operations return 0 or a count on success and a negative
// status code (TcpStatus) on failure; they never throw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum TcpStatus : int {
    kTcpUnableToRegisterService = -1,
    kTcpUnableToEstablishConnection = -2,
    kTcpExistingServer = -3,
    kTcpFailedToConnect = -4,
    kTcpServerNotRegistered = -5,
    kTcpTooManyConversations = -6,
    kTcpReadFailed = -7,
    kTcpWriteFailed = -8,
    kTcpInvalidParameter = -9,
    kTcpOutOfMemory = -10,
    kTcpTimeOutErr = -11,
    kTcpNoConnectionEstablished = -12,
    kTcpGeneralIOErr = -13,
    kTcpConnectionClosed = -14,
    kTcpNetworkSubsystemNotReady = -17,
};

enum TcpEvent : int {
    TCP_CONNECT = 1,
    TCP_DISCONNECT = 2,
    TCP_DATAREADY = 3,
};

enum TcpDisconnectMode : int {
    TCP_DISCONNECT_AUTO = 0,   // a disconnect by the server ends the conversation
    TCP_DISCONNECT_MANUAL = 1, // the handle stays until DisconnectFromTCPServer
};

// The conversations of one set of links; ends them when it goes.
class TcpClient {
public:
    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    struct Table;
    Table& table() { return *table_; }

private:
    std::unique_ptr<Table> table_;
};

using TcpCallbackPtr = int (*)(std::uint32_t handle, int event, int error, void* callbackData);

// Connects to host:port and waits for at most timeoutMs, processing
// user-interface events meanwhile (the busy cursor is the caller's). 0 and the
// new handle on success. The callback gets TCP_DATAREADY whenever received
// bytes wait to be read, and TCP_DISCONNECT when the server ends the
// conversation.
int ConnectToTCPServer(TcpClient& tcp, std::uint32_t& handle, int port, const std::string& host,
                       TcpCallbackPtr callback, void* callbackData, int timeoutMs);
int SetTCPDisconnectMode(TcpClient& tcp, std::uint32_t handle, int mode);
// Closes the conversation; no callback follows.
int DisconnectFromTCPServer(TcpClient& tcp, std::uint32_t handle);
// Sends size bytes, waiting at most timeoutMs for them to leave; bytes sent.
int ClientTCPWrite(TcpClient& tcp, std::uint32_t handle, const std::uint8_t* bytes, int size,
                   int timeoutMs);
// Reads at most size bytes into dest: what is waiting, or, when nothing is,
// the first bytes that arrive within timeoutMs. Bytes read, 0 for size 0.
int ClientTCPRead(TcpClient& tcp, std::uint32_t handle, std::uint8_t* dest, int size,
                  int timeoutMs);
// Bytes received on the conversation and not yet read.
int ClientTCPBytesWaiting(TcpClient& tcp, std::uint32_t handle);
// The receiver made room: if bytes still wait on the conversation, a
// TCP_DATAREADY follows from the event loop even though no new data arrives.
void ResumeTCPDataReady(TcpClient& tcp, std::uint32_t handle);
// While held, bytes arriving on the conversations open now do not wake the
// event loop: they wait in the system (TCP flow control holds a fast sender)
// until released, and TCP_DATAREADY follows as usual then. A disconnect is
// noticed at the release too. Conversations opened while held are not held.
void HoldTCPDataReady(TcpClient& tcp, bool hold);

// Closes every conversation without callbacks (test isolation and shutdown).
void DisconnectAllTCPServers(TcpClient& tcp);
