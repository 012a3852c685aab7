// Link state: one record per slot 0 to 8 (slot 0 = the connection under test
// of the connection set-up panel, 1 to 8 = the sensors of a run), plus the
// current slot, the last link status and the link error text, the last
// exchange, the request buffer, and the serial ports and TCP conversations
// that the slots have open. Each acquisition session owns one.
#pragma once

#include "core/frame/frame.h"
#include "link/exchange.h"
#include "link/frame_assembler.h"
#include "link/ports/serial_port.h"
#include "link/ports/tcp_client.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kLinkSlots = 9; // 0 .. 8
inline constexpr std::size_t kIpAddressCapacity = 255;
inline constexpr std::size_t kLinkErrorTextCapacity = 47;

inline constexpr std::uint16_t kProtocolRs232 = 0;
inline constexpr std::uint16_t kProtocolTcp = 1;

struct SlotLink {
    std::int32_t active = 0;    // only 1 counts as active
    std::uint16_t protocol = 0; // 0 RS-232, 1 TCP, other: no link
    std::uint16_t comPort = 0;
    std::uint16_t baudRateIndex = 0; // 0..4: 9600 .. 115200; other: 115200
    std::string ipAddress;           // up to 255 bytes
    std::int32_t portNumber = 0;
    std::uint32_t tcpHandle = 0;
    std::uint16_t connected = 0; // 1 while the TCP conversation is open
    // The bytes received and not yet taken, framed into reply headers and
    // payloads; frames.header() is the slot's latest good reply header.
    FrameAssembler frames{};
    double sampleCount = 0.0; // accepted replies of the slot in this run
};

class Clock;
class SinkList;

// Long operations (a TCP connect) show that the program is busy through this
// hook; the window installs the wait cursor, a program without a display
// installs nothing.
using BusyIndicator = void (*)(int on);

struct LinkState {
    // The session's sinks receive the link events the links notice (a lost
    // conversation); its clock times the exchange's waits.
    LinkState(SinkList& sinks, const Clock& clock);
    ~LinkState();
    LinkState(const LinkState&) = delete;
    LinkState& operator=(const LinkState&) = delete;

    std::array<SlotLink, kLinkSlots> slot; // indexed by slot number 0 .. 8
    std::int32_t currentSlot = 0;          // 0 .. 8
    std::int32_t lastLinkStatus = 0;       // of the last OpenComConfig or ConnectToTCPServer
    std::string linkErrorText;             // up to 47 bytes
    ExchangeState exchange;                // the last request/reply exchange
    RequestBytes request{};                // the request most recently built
    BusyIndicator busy = nullptr;

    SinkList& sinks;
    const Clock& clock;
    TcpClient tcp;
    SerialPorts serial;

    void showBusy(int on) const
    {
        if (busy != nullptr)
            busy(on);
    }
};

inline bool IsLinkSlot(int slot)
{
    return slot >= 0 && slot < kLinkSlots;
}

// The record of a slot; an out-of-range number names slot 0.
inline SlotLink& SlotOf(LinkState& links, int slot)
{
    return links.slot[static_cast<std::size_t>(IsLinkSlot(slot) ? slot : 0)];
}
inline const SlotLink& SlotOf(const LinkState& links, int slot)
{
    return links.slot[static_cast<std::size_t>(IsLinkSlot(slot) ? slot : 0)];
}

// Closes every serial port and TCP conversation and puts the link state and
// the exchange state back to what a new program has (SetLinkDefaults included).
void ResetLinkState(LinkState& links);

// Start-up step: current slot 0, slot 0 on COM port 1 at 115200 baud (index 4),
// every connected flag cleared.
void SetLinkDefaults(LinkState& links);
