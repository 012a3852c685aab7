// Sensor frames: 8-byte header (sync 0x55, command, parameter, payload length,
// payload checksum, header checksum; little-endian) and payload.
#pragma once

#include <cstdint>

struct ReplyHeader {
    std::uint8_t command = 0;
    std::uint16_t parameter = 0;
    std::uint16_t payloadLength = 0;
    std::uint8_t payloadChecksum = 0;
};
