#include "link/link_errors.h"

#include <utility>

namespace {

constexpr std::pair<int, const char*> kSerialTexts[] = {
    {-1, "Unknown system error"}, {-2, "Invalid port number"},
    {-3, "Port is not open"},     {-4, "Unknown I/0 error"},
    {-6, "No serial port found"}, {-7, "Cannot open port"},
    {-14, "Invalid Baudrate"},    {-99, "Timeout"},
};
constexpr const char* kSerialOtherText = "RS-232 error!";

// Statuses -1 to -20, in order; anything below -20 has one text.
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
    if (status < 0 && status >= -count)
        return kTcpTexts[-status - 1];
    return kTcpOtherText;
}
