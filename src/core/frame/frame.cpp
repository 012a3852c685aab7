/*
 * Builds request frames and checks reply frames. The header sits in bytes 0 to 7: a sync byte, the
 * command, a 16-bit parameter, a 16-bit payload length, the payload checksum and then the header
 * checksum. The payload area follows the header. Both checksums come from one 256-entry table made
 * at compile time, run byte by byte from kFrameChecksumInit.
 */
#include "core/frame/frame.h"

#include <algorithm>

namespace {

// Each entry is the byte i pushed through eight right shifts, folding in 0x8C whenever a 1 bit
// drops out. This lets FrameChecksumWithInit use one lookup per byte.
constexpr std::array<std::uint8_t, 256> MakeChecksumTable()
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0x8CU : crc >> 1;
        table[i] = static_cast<std::uint8_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kChecksumTable = MakeChecksumTable();

std::uint8_t LowByte(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value & 0xFFU);
}

std::uint8_t HighByte(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value >> 8);
}

} // namespace

const std::array<std::uint8_t, 256>& FrameChecksumTable()
{
    return kChecksumTable;
}

std::uint8_t FrameChecksumWithInit(std::uint8_t init, const std::uint8_t* bytes, int start,
                                   int count)
{
    std::uint8_t crc = init;
    // Each step looks up the running value XOR the next byte.
    for (int i = 0; i < count; ++i)
        crc = kChecksumTable[crc ^ bytes[start + i]];
    return crc;
}

std::uint8_t FrameChecksum(const std::uint8_t* bytes, int start, int count)
{
    return FrameChecksumWithInit(kFrameChecksumInit, bytes, start, count);
}

const PayloadWordTable& PayloadWords()
{
    // One table, shared by every caller and made on first use.
    static const PayloadWordTable words{};
    return words;
}

void BuildRequest(RequestBytes& buf, std::uint8_t command, std::uint16_t wordCount,
                  std::uint16_t parameter, std::uint16_t payloadLength,
                  const PayloadWordTable& words)
{
    buf[0] = kFrameSync;
    buf[1] = command;
    // Sixteen-bit values go low byte first: parameter 0x1234 gives buf[2] = 0x34 and buf[3] =
    // 0x12.
    buf[2] = LowByte(parameter);
    buf[3] = HighByte(parameter);
    buf[4] = LowByte(payloadLength);
    buf[5] = HighByte(payloadLength);
    // With no payload, byte 6 keeps the initial checksum value.
    buf[6] = kFrameChecksumInit;
    if (payloadLength > 0) {
        // This command carries the word count itself in the first payload bytes instead of words
        // from the table.
        if (command == kCommandWordCountPayload) {
            buf[8] = LowByte(wordCount);
            buf[9] = HighByte(wordCount);
        } else {
            // Only as many words as the payload area holds are copied.
            const int count = std::min<int>(wordCount, kPayloadAreaSize / 2);
            const PayloadWordTable& table = words;
            for (int i = 0; i < count; ++i) {
                const auto at = static_cast<std::size_t>(kFrameHeaderSize + 2 * i);
                buf[at] = LowByte(table[static_cast<std::size_t>(i)]);
                buf[at + 1] = HighByte(table[static_cast<std::size_t>(i)]);
            }
        }
        // The checksum covers the payload length from offset 8, cut to the area.
        buf[6] = FrameChecksum(buf.data(), kFrameHeaderSize,
                               std::min<int>(payloadLength, kPayloadAreaSize));
    }
    // Written last because it covers byte 6, the payload checksum set just above.
    buf[7] = FrameChecksum(buf.data(), 0, 7);
}

int CheckReplyHeader(const std::uint8_t* header8, ReplyHeader& out)
{
    // Because table[0] is 0, running the checksum over bytes 0 to 6 followed by their checksum
    // byte gives 0. A sound header therefore sums to 0 over all eight bytes.
    if (FrameChecksum(header8, 0, kFrameHeaderSize) != 0 || header8[0] != kFrameSync)
        return -1;
    const auto length = static_cast<std::uint16_t>(header8[4] | (header8[5] << 8));
    // A length beyond the payload area is refused, so a caller that reads length bytes stays
    // inside the area.
    if (length > kPayloadAreaSize)
        return -1;
    out.command = header8[1];
    out.parameter = static_cast<std::uint16_t>(header8[2] | (header8[3] << 8));
    out.payloadLength = length;
    out.payloadChecksum = header8[6];
    return 1;
}

int CheckReplyPayload(const std::uint8_t* payload, std::uint16_t length, std::uint8_t expected)
{
    // expected is the payloadChecksum taken from the header; the result is 1 on a match and -1
    // otherwise.
    return FrameChecksum(payload, 0, length) == expected ? 1 : -1;
}
