// Decoding of a data payload: signed 16-bit words, low byte first.
#include "acquisition/acquisition.h"
#include "acquisition/session.h"

#include <algorithm>

void DecodePayloadWords(AcquisitionSession& session, int slot)
{
    const SlotLink& link = session.slot(slot);
    auto& words = session.decodedWords();
    const int length = std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
    const std::uint8_t* payload = link.receiveBuffer.data() + kFrameHeaderSize;
    const int count = length / 2;
    for (int i = 0; i < count; ++i) {
        const auto low = static_cast<unsigned>(payload[2 * i]);
        const auto high = static_cast<unsigned>(payload[2 * i + 1]);
        words[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(low | (high << 8));
    }
    std::fill(words.begin() + count, words.end(), std::int16_t{0});
}
