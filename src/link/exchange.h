// The request and reply exchange: sends the request buffer to the current slot
// and waits for that sensor's reply (3 s for the header, 3 s more for the
// payload), and the connection check built on it.
#pragma once

#include <cstdint>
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
};

struct LinkState;

// Sends byteCount bytes of the links' request buffer to their current slot and waits for
// its reply. 1: good header and, when it announces a payload, the whole payload
// with a matching checksum. -1: anything else.
[[nodiscard]] int ExchangeRequest(LinkState& links, int byteCount);
// Waits for the 8 header bytes of the current slot and checks them; 1 or -1.
// A header announcing more than the 1016 payload bytes that a receive buffer
// holds is refused like a bad one (CheckReplyHeader).
[[nodiscard]] int WaitReplyHeader(LinkState& links);
// Waits for the announced payload of the current slot and checks it; 1 or -1.
[[nodiscard]] int WaitReplyPayload(LinkState& links);
// The stream request with parameter 0, through a full exchange.
int StopStreamExchange(LinkState& links);
// Stops a stream and sends the check request to the current slot; sets the
// check result flag (returned) and, when the sensor answered, the check text.
// CheckConnection (connection/connection_setup.h) also shows the outcome.
int CheckSensor(LinkState& links);

// The header check as the exchange applies it to bytes 0..7 of the slot's
// receive buffer: a good header becomes the slot's reply header record.
int TakeReplyHeader(LinkState& links, int slot);
// The payload check on bytes 8..8+L-1 against the slot's reply header record.
int TakeReplyPayload(LinkState& links, int slot);
// The check text in the slot's receive buffer: the bytes from offset 8 up to
// the first zero byte (or the end of the buffer), cut to 255 bytes.
std::string CheckTextOf(const LinkState& links, int slot);
