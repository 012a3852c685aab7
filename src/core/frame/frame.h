// Sensor frames: 8-byte header (sync 0x55, command, parameter, payload length,
// payload checksum, header checksum; little-endian) and payload.
//
// The frame checksum is CRC-8/MAXIM (reflected polynomial 0x8C, table driven)
// with the register starting at 0xAA and no final XOR. A block followed by its
// own checksum therefore checksums to 0.
#pragma once

#include <array>
#include <cstdint>

struct ReplyHeader {
    std::uint8_t command = 0;
    std::uint16_t parameter = 0;
    std::uint16_t payloadLength = 0;
    std::uint8_t payloadChecksum = 0;
};

inline constexpr std::uint8_t kFrameSync = 0x55;
inline constexpr int kFrameHeaderSize = 8;
inline constexpr int kRequestBufferSize = 1024;
inline constexpr int kPayloadAreaSize = kRequestBufferSize - kFrameHeaderSize; // 1016
inline constexpr int kPayloadWordTableSize = 1024;
inline constexpr std::uint8_t kFrameChecksumInit = 0xAA;

// Command codes.
inline constexpr std::uint8_t kCommandCheck = 7;
inline constexpr std::uint8_t kCommandPoll = 8;
inline constexpr std::uint8_t kCommandStream = 30;        // parameter 1 start, 0 stop
inline constexpr std::uint8_t kCommandPauseContinue = 50; // pause and continue alike
// A request with this code carries its word-count argument as a 2-byte payload.
inline constexpr std::uint8_t kCommandWordCountPayload = 0xB8;

// The 256-entry lookup table of the reflected polynomial 0x8C.
const std::array<std::uint8_t, 256>& FrameChecksumTable();

// Checksum over count bytes from bytes[start], the register starting at init.
// A count of 0 (or below) gives init.
std::uint8_t FrameChecksumWithInit(std::uint8_t init, const std::uint8_t* bytes, int start,
                                   int count);

// The frame checksum: count bytes from bytes[start]; a count of 0 gives 0xAA.
std::uint8_t FrameChecksum(const std::uint8_t* bytes, int start, int count);

// A request buffer: header at 0..7, payload area at 8..1023. Each set of
// links has one, shared by its slots, holding the request most recently built.
using RequestBytes = std::array<std::uint8_t, kRequestBufferSize>;

// Words a request payload is taken from.
using PayloadWordTable = std::array<std::uint16_t, kPayloadWordTableSize>;
// The program's table: nothing fills it, it holds zeros.
const PayloadWordTable& PayloadWords();

// Builds a complete request frame in the request buffer. The header carries
// the payload length as given. Nothing is ever written past the payload area:
// at most 508 words (1016 bytes) are copied from the word table, and the
// payload checksum covers at most the 1016 bytes of the area.
void BuildRequest(RequestBytes& buf, std::uint8_t command, std::uint16_t wordCount,
                  std::uint16_t parameter, std::uint16_t payloadLength,
                  const PayloadWordTable& words = PayloadWords());

// Checks 8 received header bytes: the checksum over all 8 must be 0, byte 0
// must be the sync byte and the payload length must fit the 1016 bytes a
// receive buffer holds after the header. Returns 1 and fills out when the
// header is good; returns -1 and leaves out untouched otherwise.
int CheckReplyHeader(const std::uint8_t* header8, ReplyHeader& out);

// Returns 1 when the checksum over length payload bytes equals expected, else -1.
int CheckReplyPayload(const std::uint8_t* payload, std::uint16_t length, std::uint8_t expected);
