// Decoding a data payload into signed 16-bit words, low byte first.
#include "acquisition/acquisition.h"
#include "support/test_session.h"

#include <gtest/gtest.h>

#include <vector>

// Each case is decoded with the low byte first and read as signed, so "34 12" gives 0x1234 = 4660
// and "00 80" gives 0x8000 = -32768.
TEST(SampleDecoding, wordsAreSignedLowByteFirstAndTheRestIsZero)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> payload;
        std::vector<std::int16_t> words; // then zeros
    } cases[] = {
        {"FF FF", {0xFF, 0xFF}, {-1}},
        {"00 80", {0x00, 0x80}, {-32768}},
        {"FF 7F", {0xFF, 0x7F}, {32767}},
        {"34 12", {0x34, 0x12}, {4660}},
        {"6 bytes", {1, 0, 2, 0, 0xFE, 0xFF}, {1, 2, -2}},
        {"7 bytes: the odd byte is ignored", {1, 0, 2, 0, 0xFE, 0xFF, 0x55}, {1, 2, -2}},
        {"1 byte", {0x55}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling with 99 first means a word the decoder leaves untouched fails, instead of
        // passing on a zero left over from the previous case.
        DecodedWords().fill(99);
        DecodePayloadWords(TestSession(), c.payload);
        for (int i = 0; i < kDecodedWordCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // Words past the case's list must be zero, so the decoder has to clear the rest of the
            // area, not just write the words it decodes.
            const std::int16_t expected = at < c.words.size() ? c.words[at] : 0;
            ASSERT_EQ(DecodedWords()[at], expected) << "word " << i;
        }
    }
}

TEST(SampleDecoding, aFullPayloadFillsItsWordsAndNoMore)
{
    std::vector<std::uint8_t> payload;
    for (int i = 0; i < kPayloadAreaSize / 2; ++i) {
        // The low byte and then the high byte of i, so decoded word i should equal i; for example,
        // i = 300 gives 0x2C, 0x01.
        payload.push_back(static_cast<std::uint8_t>(i & 0xFF));
        payload.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    DecodePayloadWords(TestSession(), payload);
    for (int i = 0; i < kDecodedWordCount; ++i)
        ASSERT_EQ(DecodedWords()[static_cast<std::size_t>(i)], i < 508 ? i : 0) << "word " << i;
}
