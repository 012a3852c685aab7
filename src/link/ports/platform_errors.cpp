#include "link/ports/platform_errors.h"

#include "link/ports/serial_port.h"
#include "link/ports/tcp_client.h"

#include <utility>

namespace {

// Serial port failures, as QSerialPort reports them on open.
//   DeviceNotFoundError: the device path does not exist    -> "No serial port found"
//   PermissionError: no access, or held by another program -> "Cannot open port"
//   OpenError: already open in this program                 -> "Cannot open port"
//   UnsupportedOperationError: a setting the device refuses -> "Invalid Baudrate"
//   NotOpenError                                            -> "Port is not open"
//   ReadError, WriteError, ResourceError: I/O on the device -> "Unknown I/0 error"
//   TimeoutError                                            -> "Timeout"
//   anything else                                           -> "Unknown system error"
constexpr std::pair<QSerialPort::SerialPortError, int> kSerialTable[] = {
    {QSerialPort::DeviceNotFoundError, kComNoSerialPortFound},
    {QSerialPort::PermissionError, kComCannotOpenPort},
    {QSerialPort::OpenError, kComCannotOpenPort},
    {QSerialPort::UnsupportedOperationError, kComInvalidBaudRate},
    {QSerialPort::NotOpenError, kComPortNotOpen},
    {QSerialPort::ReadError, kComIoError},
    {QSerialPort::WriteError, kComIoError},
    {QSerialPort::ResourceError, kComIoError},
    {QSerialPort::TimeoutError, kComTimeout},
};

// TCP connect failures, as QTcpSocket reports them.
//   ConnectionRefusedError: nothing listens on the port     -> "FailedToConnect"
//   HostNotFoundError: the name does not resolve            -> "UnableToEstablishConnection"
//   SocketTimeoutError                                      -> "TimeOutError "
//   RemoteHostClosedError: closed during the connect        -> "ConnectionClosed"
//   NetworkError: network down or unreachable               -> "NetworkSubsystemNotReady "
//   SocketResourceError: out of sockets                     -> "TooManyConversations"
//   UnsupportedSocketOperationError, SocketAddressNotAvailableError
//                                                           -> "InvalidParameter"
//   anything else (proxy, access, unknown)                  -> "GeneralIOErr"
constexpr std::pair<QAbstractSocket::SocketError, int> kTcpTable[] = {
    {QAbstractSocket::ConnectionRefusedError, kTcpFailedToConnect},
    {QAbstractSocket::HostNotFoundError, kTcpUnableToEstablishConnection},
    {QAbstractSocket::SocketTimeoutError, kTcpTimeOutErr},
    {QAbstractSocket::RemoteHostClosedError, kTcpConnectionClosed},
    {QAbstractSocket::NetworkError, kTcpNetworkSubsystemNotReady},
    {QAbstractSocket::SocketResourceError, kTcpTooManyConversations},
    {QAbstractSocket::UnsupportedSocketOperationError, kTcpInvalidParameter},
    {QAbstractSocket::SocketAddressNotAvailableError, kTcpInvalidParameter},
};

} // namespace

int SerialStatusFor(QSerialPort::SerialPortError error)
{
    for (const auto& [qtError, status] : kSerialTable)
        if (qtError == error)
            return status;
    return kComUnknownSystemError;
}

int TcpStatusFor(QAbstractSocket::SocketError error)
{
    for (const auto& [qtError, status] : kTcpTable)
        if (qtError == error)
            return status;
    return kTcpGeneralIOErr;
}
