// Framing of received bytes: the same bytes give the same frames however they
// arrive, and a refusal drops what the slot's link drops.
#include "core/frame/frame.h"
#include "link/frame_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Trace = std::vector<std::string>;

std::uint8_t Low(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t High(int value)
{
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// A frame as a sensor sends it: the header with both checksums, then the payload.
Bytes Frame(const Bytes& payload, std::uint8_t command = kCommandPoll, std::uint16_t parameter = 0)
{
    const int length = static_cast<int>(payload.size());
    Bytes frame{kFrameSync,
                command,
                Low(parameter),
                High(parameter),
                Low(length),
                High(length),
                FrameChecksum(payload.data(), 0, length),
                0};
    frame[7] = FrameChecksum(frame.data(), 0, 7);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// The frame with header byte `at` set to value and the header checksum made good again.
Bytes Resealed(Bytes frame, int at, std::uint8_t value)
{
    frame[static_cast<std::size_t>(at)] = value;
    frame[7] = FrameChecksum(frame.data(), 0, 7);
    return frame;
}

Bytes Words(std::initializer_list<int> words)
{
    Bytes bytes;
    for (int word : words) {
        bytes.push_back(Low(word));
        bytes.push_back(High(word));
    }
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

std::string Token(const FrameStep& step)
{
    switch (step.kind) {
    case FrameStepKind::NeedBytes: return "need bytes";
    case FrameStepKind::HeaderAccepted:
        return "header " + std::to_string(step.header.command) + ":" +
               std::to_string(step.header.payloadLength);
    case FrameStepKind::HeaderRefused: return "bad header -" + std::to_string(step.discarded);
    case FrameStepKind::Oversize: return "oversize -" + std::to_string(step.discarded);
    case FrameStepKind::PayloadRefused: return "bad payload -" + std::to_string(step.discarded);
    case FrameStepKind::FrameAccepted: break;
    }
    const auto values = DataValuesOf(step.payload());
    const auto last = std::find_if(values.rbegin(), values.rend(), [](int v) { return v != 0; });
    std::string token = "frame";
    for (auto v = values.begin(); v != last.base(); ++v) {
        token += ' ';
        token += std::to_string(*v);
    }
    return token;
}

// Takes every step that can run.
void TakeSteps(FrameAssembler& assembler, Trace& trace)
{
    for (FrameStep step = assembler.next(); step.kind != FrameStepKind::NeedBytes;
         step = assembler.next())
        trace.push_back(Token(step));
}

// Bytes pushed as a TCP data-ready handler stores them: read into the room,
// committed, then every step that can run is taken. `cuts` are the offsets at
// which the bytes arrive apart.
Trace Push(FrameAssembler& assembler, const Bytes& bytes, const std::vector<std::size_t>& cuts)
{
    Trace trace;
    std::size_t stored = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t arrived = k < cuts.size() ? cuts[k] : bytes.size();
        while (stored < arrived) {
            const std::span<std::uint8_t> room = assembler.space();
            EXPECT_EQ(static_cast<int>(room.size()), assembler.room());
            const std::size_t n = std::min(room.size(), arrived - stored);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(stored), n, room.begin());
            assembler.commit(static_cast<int>(n));
            stored += n;
            const std::size_t before = trace.size();
            TakeSteps(assembler, trace);
            if (n == 0 && trace.size() == before) {
                ADD_FAILURE() << "full, and no step to take";
                return trace;
            }
        }
    }
    return trace;
}

// Bytes pulled as from a serial port's input queue: a step runs once the queue
// holds the bytes it needs, and exactly those are read.
Trace Pull(FrameAssembler& assembler, const Bytes& bytes, const std::vector<std::size_t>& cuts)
{
    Trace trace;
    std::size_t read = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t queued = k < cuts.size() ? cuts[k] : bytes.size();
        for (;;) {
            const auto needed = static_cast<std::size_t>(assembler.needed());
            if (queued - read < needed)
                break;
            const std::span<std::uint8_t> room = assembler.space();
            if (room.size() < needed) {
                ADD_FAILURE() << "needs " << needed << " bytes, has room for " << room.size();
                return trace;
            }
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(read), needed, room.begin());
            assembler.commit(static_cast<int>(needed));
            read += needed;
            const FrameStep step = assembler.next();
            if (step.kind == FrameStepKind::NeedBytes) {
                ADD_FAILURE() << "the bytes needed were there, and no step was taken";
                return trace;
            }
            trace.push_back(Token(step));
        }
    }
    return trace;
}

// The way the policy's link delivers bytes.
Trace Feed(FrameAssembler& assembler, const Bytes& bytes, const std::vector<std::size_t>& cuts = {})
{
    return assembler.policy().link == FrameLink::Tcp ? Push(assembler, bytes, cuts)
                                                     : Pull(assembler, bytes, cuts);
}

Trace Accepted(const Trace& trace)
{
    Trace accepted;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(accepted), [](const auto& token) {
        return token.starts_with("header") || token.starts_with("frame") ||
               token.starts_with("bad payload");
    });
    return accepted;
}

std::string Name(FramePolicy policy)
{
    return std::string(policy.link == FrameLink::Tcp ? "TCP" : "RS-232") +
           (policy.cycle == FrameCycle::Stream ? " stream" : " poll");
}

constexpr FramePolicy kTcpPoll{FrameLink::Tcp, FrameCycle::Poll};
constexpr FramePolicy kTcpStream{FrameLink::Tcp, FrameCycle::Stream};
constexpr FramePolicy kSerialPoll{FrameLink::Serial, FrameCycle::Poll};
constexpr FramePolicy kSerialStream{FrameLink::Serial, FrameCycle::Stream};
constexpr FramePolicy kPolicies[] = {kTcpPoll, kTcpStream, kSerialPoll, kSerialStream};

// A good frame of three words, the one behind every fault below.
const Bytes kGood = Frame(Words({1, 2, 3}));
const Trace kGoodTrace = {"header 8:6", "frame 1 2 3"};

// A header without payload whose checksum fails, with a sync byte at `at`
// (1 to 7) and at 0 only besides.
Bytes BadHeaderWithSyncAt(int at)
{
    Bytes bad = Frame({});
    bad[static_cast<std::size_t>(at)] = kFrameSync;
    if (at != 7) {
        const std::uint8_t good = FrameChecksum(bad.data(), 0, 7);
        bad[7] = static_cast<std::uint8_t>(good ^ (good == (kFrameSync ^ 0x01) ? 0x02 : 0x01));
    }
    EXPECT_NE(FrameChecksum(bad.data(), 0, 8), 0) << at;
    return bad;
}

Trace Then(Trace trace, const Trace& more)
{
    trace.insert(trace.end(), more.begin(), more.end());
    return trace;
}

} // namespace

// Frames of every size, a largest one among them, in one span and split at
// every offset and byte by byte: the same readings on every link.
TEST(FrameAssembler, framesSplitAnywhereGiveTheSameSteps)
{
    Bytes largest(kPayloadAreaSize);
    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const Bytes bytes = Join({
        Frame(Words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})),
        Frame({}, kCommandStream, 1),
        Frame(Join({Words({-1, 0x1234, -32768}), {0x55}})), // the odd last byte is no word
        Frame(largest),
        Frame(Words({7})),
    });
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(kFrameBufferSize));
    const auto largestValues = DataValuesOf(largest);
    std::string largestToken = "frame";
    // Appended piece by piece here and in Token: GCC 12 at -O3 takes
    // " " + std::to_string(...) for an overlapping copy (-Wrestrict).
    for (int v : largestValues) {
        largestToken += ' ';
        largestToken += std::to_string(v);
    }
    const Trace expected = {
        "header 8:34",   "frame 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
        "header 30:0",   "frame",
        "header 8:7",    "frame -1 4660 -32768",
        "header 8:1016", largestToken,
        "header 8:2",    "frame 7",
    };

    for (const FramePolicy policy : kPolicies) {
        SCOPED_TRACE(Name(policy));
        std::vector<std::vector<std::size_t>> splits;
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
            splits.push_back({cut});
        std::vector<std::size_t> everyByte(bytes.size());
        for (std::size_t i = 0; i < everyByte.size(); ++i)
            everyByte[i] = i + 1;
        splits.push_back(everyByte);
        for (const auto& cuts : splits) {
            FrameAssembler assembler(policy);
            const Trace trace = Feed(assembler, bytes, cuts);
            ASSERT_EQ(trace, expected)
                << "split at " << cuts.front() << " (" << cuts.size() << " cuts)";
            EXPECT_EQ(assembler.count(), 0);
            EXPECT_EQ(assembler.needed(), kFrameHeaderSize);
        }
    }
}

// What each refusal drops, on each link, and where the next good frame is
// found. TCP looks for the next sync byte among all the bytes held; RS-232 in
// a stream only inside the refused header; RS-232 in a polling pass drops the
// header and looks no further.
TEST(FrameAssembler, refusalsDropWhatTheLinkDrops)
{
    const Bytes garbage = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    Bytes badPayload = Frame(Words({4, 5, 6}));
    badPayload[9] ^= 0x01;
    const Bytes oversize =
        Resealed(Resealed(Frame({}), 4, Low(kPayloadAreaSize + 1)), 5, High(kPayloadAreaSize + 1));
    const Bytes announcesAll = Resealed(Resealed(Frame({}), 4, 0xFF), 5, 0xFF);
    ASSERT_EQ(std::count(oversize.begin() + 1, oversize.end(), kFrameSync), 0);
    ASSERT_EQ(std::count(announcesAll.begin() + 1, announcesAll.end(), kFrameSync), 0);

    struct Case {
        std::string what;
        Bytes bytes;
        Trace tcp;
        Trace serialStream;
        Trace serialPoll;
    };
    std::vector<Case> cases = {
        {"garbage before a frame",
         Join({garbage, kGood}),
         Then({"bad header -11"}, kGoodTrace),
         Then({"bad header -8", "bad header -3"}, kGoodTrace),
         // Nothing is found again in a polling pass: the next request starts afresh.
         {"bad header -8", "bad header -8", "bad header -8"}},
        {"bad payload", Join({badPayload, kGood}),
         Then({"header 8:6", "bad payload -14"}, kGoodTrace),
         Then({"header 8:6", "bad payload -14"}, kGoodTrace),
         Then({"header 8:6", "bad payload -14"}, kGoodTrace)},
        {"announces 1017 bytes", Join({oversize, kGood}), Then({"oversize -8"}, kGoodTrace),
         Then({"oversize -8"}, kGoodTrace), Then({"oversize -8"}, kGoodTrace)},
        {"announces 65535 bytes", Join({announcesAll, kGood}), Then({"oversize -8"}, kGoodTrace),
         Then({"oversize -8"}, kGoodTrace), Then({"oversize -8"}, kGoodTrace)},
        // The checksum byte of an empty payload is not looked at.
        {"no payload, any payload checksum", Join({Resealed(Frame({}), 6, 0x12), kGood}),
         Then({"header 8:0", "frame"}, kGoodTrace), Then({"header 8:0", "frame"}, kGoodTrace),
         Then({"header 8:0", "frame"}, kGoodTrace)},
    };
    // A header with a bad checksum and a sync byte at each place inside it: the
    // frame start found there is refused in turn, up to the good frame.
    for (int at = 1; at < kFrameHeaderSize; ++at) {
        const Bytes bad = BadHeaderWithSyncAt(at);
        const std::string first = "bad header -" + std::to_string(at);
        const std::string second = "bad header -" + std::to_string(kFrameHeaderSize - at);
        cases.push_back({"sync byte at " + std::to_string(at) + " of a bad header",
                         Join({bad, kGood}), Then({first, second}, kGoodTrace),
                         Then({first, second}, kGoodTrace), Then({"bad header -8"}, kGoodTrace)});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const FramePolicy policy : kPolicies) {
            SCOPED_TRACE(Name(policy));
            const Trace& expected = policy.link == FrameLink::Tcp        ? c.tcp
                                    : policy.cycle == FrameCycle::Stream ? c.serialStream
                                                                         : c.serialPoll;
            FrameAssembler whole(policy);
            EXPECT_EQ(Feed(whole, c.bytes), expected);
            if (policy.link == FrameLink::Serial) {
                // Bytes held behind a refused header count as still queued.
                FrameAssembler pushed(policy);
                EXPECT_EQ(Push(pushed, c.bytes, {}), expected);
            }
            // A serial step reads the same bytes however they come; a TCP step
            // may refuse a header before the next sync byte is there, but
            // finds the same frames.
            for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
                FrameAssembler split(policy);
                const Trace trace = Feed(split, c.bytes, {cut});
                if (policy.link == FrameLink::Serial)
                    ASSERT_EQ(trace, expected) << "split at " << cut;
                else
                    ASSERT_EQ(Accepted(trace), Accepted(expected)) << "split at " << cut;
            }
        }
    }
}

TEST(FrameAssembler, refusalsAreLinkEvents)
{
    EXPECT_EQ(LinkEventOf(FrameStepKind::HeaderRefused), LinkEventKind::BadHeader);
    EXPECT_EQ(LinkEventOf(FrameStepKind::Oversize), LinkEventKind::BadHeader);
    EXPECT_EQ(LinkEventOf(FrameStepKind::PayloadRefused), LinkEventKind::BadPayload);
    for (auto kind :
         {FrameStepKind::NeedBytes, FrameStepKind::HeaderAccepted, FrameStepKind::FrameAccepted})
        EXPECT_FALSE(LinkEventOf(kind).has_value());
}

// A full buffer takes no more, and always has a step that makes room: frames
// behind the ones taken stay, in order.
TEST(FrameAssembler, fullBufferTakesNothingMoreUntilAStepMakesRoom)
{
    Bytes frames;
    constexpr int kFrames = 30; // 40 bytes each: more than the buffer holds
    for (int i = 0; i < kFrames; ++i)
        frames = Join({frames, Frame(Words({i, i, i, i, i, i, i, i, i, i, i, i, i, i, i, i}))});

    FrameAssembler assembler(kTcpStream);
    std::span<const std::uint8_t> rest(frames);
    const std::size_t first = assembler.append(rest);
    EXPECT_EQ(first, static_cast<std::size_t>(kFrameBufferSize));
    rest = rest.subspan(first);
    EXPECT_EQ(assembler.count(), kFrameBufferSize);
    EXPECT_TRUE(assembler.space().empty());
    EXPECT_EQ(assembler.append(rest), 0U);
    assembler.commit(5);
    EXPECT_EQ(assembler.count(), kFrameBufferSize);

    int taken = 0;
    while (taken < kFrames) {
        const FrameStep step = assembler.next();
        if (step.kind == FrameStepKind::NeedBytes) {
            ASSERT_FALSE(rest.empty()) << "stalled after " << taken << " frames";
            rest = rest.subspan(assembler.append(rest));
            continue;
        }
        if (step.kind == FrameStepKind::HeaderAccepted)
            continue;
        ASSERT_EQ(step.kind, FrameStepKind::FrameAccepted);
        EXPECT_EQ(DataValuesOf(step.payload())[15], taken);
        ++taken;
        if (taken == 25) { // 24 bytes of the 26th frame are held behind
            EXPECT_EQ(assembler.count(), 24);
            EXPECT_EQ(assembler.room(), kFrameBufferSize - 24);
        }
    }
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(assembler.count(), 0);

    // A buffer full of bytes without a frame start is dropped whole over TCP.
    const Bytes noSync(kFrameBufferSize + 100, 0x00);
    EXPECT_EQ(assembler.append(noSync), static_cast<std::size_t>(kFrameBufferSize));
    EXPECT_EQ(Token(assembler.next()), "bad header -1024");
    EXPECT_EQ(assembler.room(), kFrameBufferSize);
}

// reset() drops whatever is held, in whatever step: the next bytes are read
// as a new header, not as the rest of what was held.
TEST(FrameAssembler, resetDropsEverythingHeldAndLooksForAHeader)
{
    const Bytes good = Frame(Words({9, 8, 7, 6}));
    const struct {
        const char* what;
        FramePolicy policy;
        Bytes before;
        int heldBefore;
    } cases[] = {
        {"part of a header", kTcpPoll, {kFrameSync, 0x08, 0x00}, 3},
        {"a header and part of its payload", kTcpPoll,
         Bytes(good.begin(), good.begin() + kFrameHeaderSize + 3), kFrameHeaderSize + 3},
        {"a serial stream's carried frame start", kSerialStream, BadHeaderWithSyncAt(3), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameAssembler assembler(c.policy);
        Feed(assembler, c.before);
        EXPECT_EQ(assembler.count(), c.heldBefore);
        assembler.reset();
        EXPECT_EQ(assembler.count(), 0);
        EXPECT_FALSE(assembler.awaitingPayload());
        EXPECT_EQ(Feed(assembler, kGood), kGoodTrace);
    }
}

// After the stream start exchange the start reply goes and the streamed bytes
// that came with it stay; a start that was not answered keeps nothing.
TEST(FrameAssembler, streamStartTakesOffTheStartReplyAndKeepsWhatFollows)
{
    const Bytes streamed = Join({kGood, Bytes(kGood.begin(), kGood.begin() + 5)});
    const struct {
        const char* what;
        Bytes reply;
        Trace exchange; // the steps the exchange takes
        bool answered;
        Trace after;
    } cases[] = {
        {"reply without payload", Frame({}, kCommandStream, 1), {"header 30:0"}, true, kGoodTrace},
        {"reply with payload",
         Frame(Words({1}), kCommandStream, 1),
         {"header 30:2", "frame 1"},
         true,
         kGoodTrace},
        {"no good reply",
         Resealed(Frame({}, kCommandStream, 1), 0, 0x54),
         {"bad header -8"},
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameAssembler assembler(kTcpStream);
        assembler.append(Join({c.reply, streamed}));
        Trace exchange;
        for (FrameStep step = assembler.next(); step.kind != FrameStepKind::NeedBytes;) {
            exchange.push_back(Token(step));
            if (step.kind != FrameStepKind::HeaderAccepted || step.header.payloadLength == 0)
                break;
            step = assembler.next();
        }
        EXPECT_EQ(exchange, c.exchange);
        assembler.afterStreamStart(c.answered);
        EXPECT_FALSE(assembler.awaitingPayload());
        Trace after;
        TakeSteps(assembler, after);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(assembler.count(), c.answered ? 5 : 0);
    }
}

TEST(FrameAssembler, dataValuesAreSignedLowByteFirstAndTheRestIsZero)
{
    const struct {
        Bytes payload;
        std::vector<std::int16_t> values; // then zeros
    } cases[] = {
        {{0xFF, 0xFF}, {-1}},
        {{0x00, 0x80}, {-32768}},
        {{0x34, 0x12, 0xFF, 0x7F}, {4660, 32767}},
        {{1, 0, 2, 0, 3}, {1, 2}}, // an odd last byte is no word
        {{}, {}},
        {Words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& c : cases) {
        std::array<std::int16_t, kReadingValueCount> expected{};
        std::copy(c.values.begin(), c.values.end(), expected.begin());
        EXPECT_EQ(DataValuesOf(c.payload), expected) << c.payload.size() << " bytes";
    }
}
