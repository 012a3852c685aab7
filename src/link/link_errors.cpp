/*
 * Turns the negative status of a failed serial open or TCP connect into the text the operator
 * sees. Serial statuses are looked up pair by pair in a table. TCP statuses index a table that
 * counts downward from kTcpUnableToRegisterService. Any status neither table covers gets one fixed
 * text for its link.
 */
#include "link/link_errors.h"

#include "link/ports/serial_port.h"
#include "link/ports/tcp_client.h"

#include <utility>

namespace {

// SerialErrorText searches these pairs front to back; a status that matches none, 0 or a positive
// value included, gets kSerialOtherText.
constexpr std::pair<int, const char*> kSerialTexts[] = {
    {kComUnknownSystemError, "Unknown system error"},
    {kComInvalidPortNumber, "Invalid port number"},
    {kComPortNotOpen, "Port is not open"},
    {kComIoError, "Unknown I/0 error"},
    {kComNoSerialPortFound, "No serial port found"},
    {kComCannotOpenPort, "Cannot open port"},
    {kComInvalidBaudRate, "Invalid Baudrate"},
    {kComTimeout, "Timeout"},
};
constexpr const char* kSerialOtherText = "RS-232 error!";

// Statuses kTcpUnableToRegisterService (-1) downwards to -20, in order;
// anything below has one text.
constexpr const char* kTcpTexts[] = {
    "UnableToRegisterService",
    "UnableToEstablishConnection",
    "ExistingServer",
    "FailedToConnect",
    "ServerNotRegistered",
    "TooManyConversations",
    "ReadFailed",
    "WriteFailed",
    "InvalidParameter",
    "OutOfMemory",
    "TimeOutError ",
    "NoConnectionEstablished ",
    "GeneralIOErr",
    "ConnectionClosed",
    "UnableToLoadWinsockDLL",
    "IncorrectWinsockDLLVersion",
    "NetworkSubsystemNotReady ",
    "ConnectionsStillOpen",
    "DisconnectPending",
    "InfoNotAvailable",
};
constexpr const char* kTcpOtherText = "Connection to server failed";

} // namespace

std::string SerialErrorText(int status)
{
    for (const auto& [code, text] : kSerialTexts)
        if (code == status)
            return text;
    return kSerialOtherText;
}

std::string TcpErrorText(int status)
{
    constexpr int count = static_cast<int>(std::size(kTcpTexts));
    // Worked: status -1 gives index 0, the first text; -20 gives 19, the last; -21 gives 20, one
    // past the end, so the fallback text. A status of 0 or above gives a negative index and also
    // the fallback.
    const int index = kTcpUnableToRegisterService - status; // -1 is the first text
    if (index >= 0 && index < count)
        return kTcpTexts[index];
    return kTcpOtherText;
}
