// Feeds arbitrary bytes to the reply checks and arbitrary arguments to the
// request builder.
#include "core/frame/frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 7) {
        const auto command = data[0];
        const auto wordCount = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
        const auto parameter = static_cast<std::uint16_t>(data[3] | (data[4] << 8));
        const auto length = static_cast<std::uint16_t>(data[5] | (data[6] << 8));
        RequestBytes request{};
        BuildRequest(request, command, wordCount, parameter, length);
        ReplyHeader built;
        if (CheckReplyHeader(request.data(), built) != 1 && length <= kPayloadAreaSize)
            __builtin_trap(); // every request that fits must pass the reply check
    }
    if (size < static_cast<std::size_t>(kFrameHeaderSize))
        return 0;
    ReplyHeader header;
    if (CheckReplyHeader(data, header) != 1)
        return 0;
    // As a receiver does: the payload from offset 8, in a buffer of exactly
    // the bytes that arrived, checked only when it is complete.
    const std::vector<std::uint8_t> payload(data + kFrameHeaderSize, data + size);
    if (header.payloadLength > 0 && payload.size() >= header.payloadLength)
        CheckReplyPayload(payload.data(), header.payloadLength, header.payloadChecksum);
    return 0;
}
