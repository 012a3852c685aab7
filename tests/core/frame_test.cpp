/*
 * Tests the frame checksum, the eight-byte headers that BuildRequest writes, how it fills and
 * bounds the payload, and the checks on reply headers and payloads. All tests build into one
 * static request buffer and one static word table. Each test therefore builds a request before it
 * reads the buffer, and a guard zeroes the word table after the tests that fill it. The expected
 * bytes show the header layout: sync byte 0x55, command, parameter and payload length as
 * little-endian 16-bit values, the payload checksum, then the header checksum.
 */
#include "core/frame/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// The request buffer and word table the tests build into.
RequestBytes& RequestBuffer()
{
    // Function-local statics are shared by every test in the file; each BuildRequest call
    // overwrites the bytes it writes.
    static RequestBytes buffer{};
    return buffer;
}

PayloadWordTable& TestWords()
{
    static PayloadWordTable words{};
    return words;
}

std::vector<std::uint8_t> RequestHeaderBytes()
{
    const auto& buf = RequestBuffer();
    return {buf.begin(), buf.begin() + kFrameHeaderSize};
}

// Restores the word table that a test filled.
struct WordTableGuard {
    // Zeroing on scope exit stops words set by one test from turning up in a later test's payload.
    ~WordTableGuard() { TestWords().fill(0); }
};

} // namespace

TEST(FrameChecksum, publishedCheckValues)
{
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // With the default start value the nine digits give 0x6D; started from 0x00 the same bytes
    // give 0xA1, so the default start value is not zero.
    EXPECT_EQ(FrameChecksum(digits, 0, 9), 0x6D);
    EXPECT_EQ(FrameChecksumWithInit(0x00, digits, 0, 9), 0xA1);
    // First and last entries of the published Maxim table.
    EXPECT_EQ(FrameChecksumTable()[1], 0x5E);
    EXPECT_EQ(FrameChecksumTable()[255], 0x35);
}

TEST(FrameChecksum, emptyRangeIsInitialValueAndStartIndexIsHonoured)
{
    const std::uint8_t bytes[] = {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // A zero-length range returns the default start value, 0xAA; the start index is skipped
    // because nothing is read.
    EXPECT_EQ(FrameChecksum(bytes, 3, 0), 0xAA);
    // Starting at index 1 skips the leading 0xFF, so the result matches the bare digits above.
    EXPECT_EQ(FrameChecksum(bytes, 1, 9), 0x6D);
}

TEST(BuildRequest, requestsOnTheWire)
{
    struct Case {
        std::uint8_t command;
        std::uint16_t wordCount;
        std::uint16_t parameter;
        std::vector<std::uint8_t> wire;
    };
    const Case cases[] = {
        {kCommandPoll, 0, 0, {0x55, 0x08, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x76}},
        {kCommandCheck, 0, 0, {0x55, 0x07, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x52}},
        {kCommandStream, 0, 1, {0x55, 0x1E, 0x01, 0x00, 0x00, 0x00, 0xAA, 0x52}},
        {kCommandStream, 0, 0, {0x55, 0x1E, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x9F}},
        {kCommandPauseContinue, 0, 0, {0x55, 0x32, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x54}},
        // The continue request hands 1 as word count: without payload it is ignored.
        {kCommandPauseContinue, 1, 0, {0x55, 0x32, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x54}},
    };
    for (const Case& c : cases) {
        // The fifth argument is the payload length in bytes; it is 0 here, so no payload bytes
        // follow the header.
        BuildRequest(RequestBuffer(), c.command, c.wordCount, c.parameter, 0, TestWords());
        EXPECT_EQ(RequestHeaderBytes(), c.wire) << int{c.command} << "/" << c.parameter;
        ReplyHeader header;
        // A built request passes the reply header check, so requests and replies share one header
        // format and header checksum.
        EXPECT_EQ(CheckReplyHeader(RequestBuffer().data(), header), 1);
    }
}

TEST(BuildRequest, payloadFromWordTableOrWordCount)
{
    WordTableGuard guard;
    TestWords()[0] = 0x0201;
    TestWords()[1] = 0x0403;

    // Payload length is 4 bytes, so two words are taken from the table and written low byte first:
    // 0x0201, 0x0403 become 1, 2, 3, 4.
    BuildRequest(RequestBuffer(), 0x10, 2, 0, 4, TestWords());
    const auto& buf = RequestBuffer();
    EXPECT_EQ(buf[4], 4);
    EXPECT_EQ((std::vector<std::uint8_t>{buf[8], buf[9], buf[10], buf[11]}),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(buf[6], FrameChecksum(buf.data(), 8, 4));
    // Running the checksum over all eight header bytes, the header checksum included, yields 0;
    // this confirms byte 7 without restating the algorithm.
    EXPECT_EQ(FrameChecksum(buf.data(), 0, 8), 0);

    // For this command the payload is the word count itself, little-endian: 0x1234 becomes 0x34,
    // 0x12.
    BuildRequest(RequestBuffer(), kCommandWordCountPayload, 0x1234, 0, 2, TestWords());
    EXPECT_EQ(buf[8], 0x34);
    EXPECT_EQ(buf[9], 0x12);
    EXPECT_EQ(buf[6], FrameChecksum(buf.data(), 8, 2));
}

// Run under AddressSanitizer this also proves that nothing is written or read
// past the request buffer.
TEST(BuildRequest, hugeArgumentsStayInsideThePayloadArea)
{
    WordTableGuard guard;
    std::fill(TestWords().begin(), TestWords().end(), std::uint16_t{0xA5A5});
    for (const std::uint8_t command : {std::uint8_t{0x01}, kCommandWordCountPayload}) {
        // A length of 0xFFFF is far past the payload area; the header still records it, but only
        // kPayloadAreaSize bytes are filled and checksummed.
        BuildRequest(RequestBuffer(), command, 0xFFFF, 0x1234, 0xFFFF, TestWords());
        const auto& buf = RequestBuffer();
        EXPECT_EQ(buf[4], 0xFF);
        EXPECT_EQ(buf[5], 0xFF); // the header carries the length as given
        EXPECT_EQ(buf[6], FrameChecksum(buf.data(), 8, kPayloadAreaSize));
        EXPECT_EQ(FrameChecksum(buf.data(), 0, 8), 0);
    }
    // The whole area was filled from the word table, up to its last byte.
    EXPECT_EQ(RequestBuffer()[kRequestBufferSize - 1], 0xA5);
}

TEST(CheckReply, exampleReplyPassesBothChecks)
{
    // Payload 01 00 FF FF read as signed little-endian words gives 1 and -1.
    const std::uint8_t frame[] = {0x55, 0x08, 0x00, 0x00, 0x04, 0x00,
                                  0x89, 0x29, 0x01, 0x00, 0xFF, 0xFF};
    ReplyHeader header;
    ASSERT_EQ(CheckReplyHeader(frame, header), 1);
    EXPECT_EQ(header.command, 8);
    EXPECT_EQ(header.parameter, 0);
    EXPECT_EQ(header.payloadLength, 4);
    EXPECT_EQ(header.payloadChecksum, 0x89);
    EXPECT_EQ(CheckReplyPayload(frame + 8, header.payloadLength, header.payloadChecksum), 1);
    // A wrong payload checksum returns -1, the same failure code the header check uses.
    EXPECT_EQ(CheckReplyPayload(frame + 8, header.payloadLength, 0x88), -1);
    const auto word = [&](int i) {
        return static_cast<std::int16_t>(frame[8 + 2 * i] | (frame[9 + 2 * i] << 8));
    };
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(1), -1);
}

TEST(CheckReply, badHeadersAreRejectedAndLeaveTheRecordUntouched)
{
    const std::array<std::uint8_t, 8> good = {0x55, 0x08, 0x00, 0x00, 0x04, 0x00, 0x89, 0x29};
    struct Case {
        const char* what;
        int index;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"header checksum", 7, 0x28},
        {"sync byte", 0, 0x56},
        {"sync byte with a matching checksum", -1, 0},
        {"payload length over 1016", -2, 0},
    };
    for (const Case& c : cases) {
        auto bad = good;
        if (c.index >= 0) {
            bad[static_cast<std::size_t>(c.index)] = c.value;
        } else if (c.index == -1) {
            // Only the sync byte is wrong here: byte 7 is recomputed over bytes 0..6 so the header
            // checksum still matches.
            bad[0] = 0xAA;
            bad[7] = FrameChecksum(bad.data(), 0, 7);
        } else {
            // 0x03F9 is 1017, one byte over the largest length 1016; the checksum is recomputed so
            // the length is the only fault.
            bad[4] = 0xF9; // 1017
            bad[5] = 0x03;
            bad[7] = FrameChecksum(bad.data(), 0, 7);
        }
        // Non-zero sentinel values show that a rejected header writes nothing into the record.
        ReplyHeader header{0x11, 0x2222, 0x3333, 0x44};
        EXPECT_EQ(CheckReplyHeader(bad.data(), header), -1) << c.what;
        EXPECT_EQ(header.command, 0x11) << c.what;
        EXPECT_EQ(header.parameter, 0x2222) << c.what;
        EXPECT_EQ(header.payloadLength, 0x3333) << c.what;
        EXPECT_EQ(header.payloadChecksum, 0x44) << c.what;
    }
}

TEST(CheckReply, anyCommandCodeAndTheLargestPayloadAreAccepted)
{
    // Length bytes F8 03 are 1016, equal to kPayloadAreaSize, the largest accepted; command 0x63
    // shows that unlisted command codes pass.
    std::array<std::uint8_t, 8> header8 = {0x55, 0x63, 0x34, 0x12, 0xF8, 0x03, 0x00, 0x00};
    header8[7] = FrameChecksum(header8.data(), 0, 7);
    ReplyHeader header;
    ASSERT_EQ(CheckReplyHeader(header8.data(), header), 1);
    EXPECT_EQ(header.command, 0x63);
    EXPECT_EQ(header.parameter, 0x1234);
    EXPECT_EQ(header.payloadLength, kPayloadAreaSize);
}
