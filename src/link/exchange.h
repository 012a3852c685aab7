// The request and reply exchange: sends the request buffer to the current slot
// and waits for that sensor's reply (3 s for the header, 3 s more for the
// payload), and the connection check built on it.
#pragma once

#include "core/frame/frame.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr double kReplyHeaderWait = 3.0;  // seconds
inline constexpr double kReplyPayloadWait = 3.0; // seconds, from the end of the header wait
inline constexpr std::size_t kCheckTextCapacity = 255;

struct ExchangeState {
    std::int32_t portErrorStatus = 0; // GetComStat after a serial read; 1 = frame rejected
    double waitStart = 0.0;
    double elapsed = 0.0;
    std::string checkText; // payload of the last good check reply, up to 255 bytes
    std::uint16_t checkResult = 0;
    // The reply of the last exchange that got one: its header and payload,
    // then whatever had arrived behind it, zeros after; all zeros when the
    // last exchange got no reply.
    std::array<std::uint8_t, kFrameHeaderSize + kPayloadAreaSize> reply{};
};

struct LinkState;

// Sends byteCount bytes of the links' request buffer to their current slot and waits for
// its reply: 3 s for the header, 3 s more for the payload. 1: good header
// and, when it announces a payload, the whole payload with a matching
// checksum. -1: anything else. A header announcing more than the 1016
// payload bytes a frame can hold is refused like a bad one.
[[nodiscard]] int ExchangeRequest(LinkState& links, int byteCount);
// The stream request with parameter 0, through a full exchange.
int StopStreamExchange(LinkState& links);
// Stops a stream and sends the check request to the current slot; sets the
// check result flag (returned) and, when the sensor answered, the check text.
// CheckConnection (connection/connection_setup.h) also shows the outcome.
int CheckSensor(LinkState& links);

// The check text of a reply as the exchange keeps it (ExchangeState::reply):
// the bytes from offset 8 up to the first zero byte (or the end), cut to 255
// bytes.
std::string CheckTextOf(std::span<const std::uint8_t> reply);
