/*
 * Checks that serial and TCP status codes select their error texts, and that the link defaults
 * reset the current slot, slot 0's port settings and the connection flag of every slot.
 */
#include "core/readings/reading_sinks.h"
#include "core/runtime/clock.h"
#include "link/link_errors.h"
#include "link/link_state.h"

#include <gtest/gtest.h>

#include <string>

// Several statuses, among them -5, -8, -15 and -100, share the same generic RS-232 text.
TEST(LinkErrorTexts, serialStatusesSelectTheirTexts)
{
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {-1, "Unknown system error"}, {-2, "Invalid port number"},
        {-3, "Port is not open"},     {-4, "Unknown I/0 error"},
        {-5, "RS-232 error!"},        {-6, "No serial port found"},
        {-7, "Cannot open port"},     {-8, "RS-232 error!"},
        {-14, "Invalid Baudrate"},    {-99, "Timeout"},
        {-100, "RS-232 error!"},      {-15, "RS-232 error!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialErrorText(c.status), c.text) << c.status;
}

TEST(LinkErrorTexts, tcpStatusesSelectTheirTextsWithTrailingBlanks)
{
    const char* const texts[] = {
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
    // Status -(i + 1) selects texts[i], so -1 gives the first text and -20 the last; the
    // comparison is exact, trailing blanks included.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(TcpErrorText(-(i + 1)), texts[i]) << -(i + 1);
    // Statuses past -20, such as -21 and -10000, give the connection-failed text.
    EXPECT_EQ(TcpErrorText(-21), "Connection to server failed");
    EXPECT_EQ(TcpErrorText(-10000), "Connection to server failed");
    // Every text fits the link error text.
    for (int status = -1; status >= -21; --status)
        EXPECT_LE(TcpErrorText(status).size(), kLinkErrorTextCapacity);
}

TEST(LinkDefaults, slotZeroOnComOneAt115200AndNothingConnected)
{
    SinkList sinks(SystemClock());
    LinkState links(sinks, SystemClock());
    // Non-default values are set first, so the checks show that SetLinkDefaults overwrites them
    // rather than leaving them as constructed.
    links.currentSlot = 5;
    for (SlotLink& slot : links.slot)
        slot.connected = 1;
    SetLinkDefaults(links);
    EXPECT_EQ(links.currentSlot, 0);
    EXPECT_EQ(links.slot[0].comPort, 1);
    EXPECT_EQ(links.slot[0].baudRateIndex, 4);
    for (const SlotLink& slot : links.slot)
        EXPECT_EQ(slot.connected, 0);
}
