// Link state: one record per slot 0 to 8 (slot 0 = the connection under test
// of the connection set-up panel, 1 to 8 = the sensors of a run), plus the
// current slot, the last link status and the link error text.
#pragma once

#include "link/frame.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kLinkSlots = 9; // 0 .. 8
inline constexpr int kReceiveBufferSize = 1024;
inline constexpr std::size_t kLinkErrorTextCapacity = 47;

struct SlotLink {
    std::int32_t active = 0;    // only 1 counts as active
    std::uint16_t protocol = 0; // 0 RS-232, 1 TCP, other: no link
    std::uint16_t comPort = 0;
    std::uint16_t baudRateIndex = 0;
    std::string ipAddress; // up to 255 bytes
    std::int32_t portNumber = 0;
    std::uint32_t tcpHandle = 0;
    std::uint16_t connected = 0;
    std::array<std::uint8_t, kReceiveBufferSize> receiveBuffer{};
    std::int32_t receiveCount = 0;
    ReplyHeader replyHeader;
    std::int32_t headerReceived = 0;
    std::int32_t payloadReceived = 0;
};

struct LinkState {
    std::array<SlotLink, kLinkSlots> slots;
    std::int32_t currentSlot = 0;
    std::int32_t lastLinkStatus = 0;
    std::string linkErrorText; // up to 47 bytes
};

LinkState& Links();

// Start-up step: current slot 0, slot 0 on COM port 1 at 115200 baud (index 4),
// every connected flag cleared.
void SetLinkDefaults();
