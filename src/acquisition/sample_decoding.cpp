// Decoding of a data payload: signed 16-bit words, low byte first.
#include "acquisition/acquisition.h"
#include "link/link_state.h"

#include <algorithm>

std::array<std::int16_t, kDecodedWordCount>& DecodedWords()
{
    static std::array<std::int16_t, kDecodedWordCount> words{};
    return words;
}

void DecodePayloadWords(int slot)
{
    const SlotLink& link = SlotOf(slot);
    auto& words = DecodedWords();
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
