// Decoding of a data payload: signed 16-bit words, low byte first.
#include "acquisition/acquisition.h"
#include "acquisition/session.h"

#include <algorithm>

void DecodePayloadWords(AcquisitionSession& session, std::span<const std::uint8_t> payload)
{
    auto& words = session.decodedWords();
    // Only whole words that fit both the payload and the array are taken: a 5-byte payload gives
    // min(5, 2N) / 2 = 2 words, and the odd last byte is ignored.
    const std::size_t count = std::min(payload.size(), words.size() * 2) / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const auto low = static_cast<unsigned>(payload[2 * i]);
        const auto high = static_cast<unsigned>(payload[2 * i + 1]);
        words[i] = static_cast<std::int16_t>(low | (high << 8));
    }
    // The entries past count are zeroed, so no word from an earlier, longer payload is left
    // behind.
    std::fill(words.begin() + static_cast<std::ptrdiff_t>(count), words.end(), std::int16_t{0});
}
