// Feeds arbitrary bytes to a frame assembler of either link and either cycle,
// in pieces: pushed as a TCP conversation delivers them, or pulled as a serial
// port's input queue gives them, a step's bytes at a time.
//
// Input: byte 0 holds the choices (bit 0: TCP, else RS-232; bit 1: stream,
// else poll; bit 2: pushed, else pulled; bit 3: the bytes are made frames,
// see RepairFrames; bit 4: the first header without payload is a stream
// start reply; bit 5: pushed through space() and commit(), else append();
// bits 6 and 7: pushed, 1, 2, 4 or 8 pieces arrive before the steps are taken,
// as several data-ready events may run between two passes of the cycle);
// byte 1 + 1 is the size of the pieces in which the bytes arrive; the rest
// are the bytes.
//
// Checked: the bytes held never exceed the buffer, a step never needs more
// than the room, a full assembler always has a step to take, every byte fed
// is taken by a step or still held, a step shows the bytes at the front of
// what was fed, accepted headers and frames hold their checksums, every
// refusal drops what its link drops, and the frames found do not depend on
// how the bytes arrive.
#include "core/frame/frame.h"
#include "link/frame_assembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr auto kHeaderBytes = static_cast<std::size_t>(kFrameHeaderSize);

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Event {
    FrameStepKind kind;
    ReplyHeader header;
    int discarded;
    std::size_t at; // offset in the bytes fed of the step's first byte

    bool operator==(const Event& other) const
    {
        return kind == other.kind && header.command == other.header.command &&
               header.parameter == other.header.parameter &&
               header.payloadLength == other.header.payloadLength &&
               header.payloadChecksum == other.header.payloadChecksum &&
               discarded == other.discarded && at == other.at;
    }
};

struct Options {
    FramePolicy policy;
    bool push = false;
    bool viaSpace = false;
    bool streamStart = false;
    std::size_t piece = 1;
    int stepsEvery = 1; // pushed: pieces that arrive before the steps are taken
};

bool Accepted(const Event& event)
{
    return event.kind == FrameStepKind::HeaderAccepted ||
           event.kind == FrameStepKind::FrameAccepted ||
           event.kind == FrameStepKind::PayloadRefused;
}

class Run {
public:
    Run(const Options& options, std::span<const std::uint8_t> bytes)
        : options_(options), bytes_(bytes), assembler_(options.policy)
    {
    }

    std::vector<Event> events() &&
    {
        if (options_.push)
            push();
        else
            pull();
        // Nothing more can be taken, and what is left is held or still queued.
        Require(assembler_.next().kind == FrameStepKind::NeedBytes);
        Require(gone_ + static_cast<std::size_t>(assembler_.count()) == fed_);
        if (options_.push)
            Require(fed_ == bytes_.size());
        else
            Require(static_cast<std::size_t>(assembler_.needed()) > bytes_.size() - fed_);
        assembler_.reset();
        Require(assembler_.count() == 0 && assembler_.needed() == kFrameHeaderSize);
        return std::move(events_);
    }

private:
    void requireSane() const
    {
        const int count = assembler_.count();
        Require(count >= 0 && count <= kFrameBufferSize);
        Require(assembler_.room() == kFrameBufferSize - count);
        Require(assembler_.needed() >= 0 && assembler_.needed() <= assembler_.room());
        Require(assembler_.bytes().size() == static_cast<std::size_t>(count));
        Require(gone_ + static_cast<std::size_t>(count) == fed_);
        // What is held is what was fed last.
        Require(count == 0 || std::memcmp(assembler_.bytes().data(), bytes_.data() + gone_,
                                          static_cast<std::size_t>(count)) == 0);
    }

    void push()
    {
        int pieces = 0;
        while (fed_ < bytes_.size()) {
            const std::span<const std::uint8_t> piece =
                bytes_.subspan(fed_, std::min(options_.piece, bytes_.size() - fed_));
            const int room = assembler_.room();
            std::size_t taken = 0;
            if (options_.viaSpace) {
                const std::span<std::uint8_t> space = assembler_.space();
                Require(space.size() == static_cast<std::size_t>(room));
                taken = std::min(space.size(), piece.size());
                std::memcpy(space.data(), piece.data(), taken);
                // A read may report more than its room: only the room counts.
                assembler_.commit(static_cast<int>(piece.size()));
            } else {
                taken = assembler_.append(piece);
            }
            Require(taken == std::min(piece.size(), static_cast<std::size_t>(room)));
            fed_ += taken;
            requireSane();
            if (taken == 0) {
                const std::size_t before = events_.size();
                takeSteps();
                Require(events_.size() > before); // a full assembler has a step to take
            } else if (++pieces % options_.stepsEvery == 0) {
                takeSteps();
            }
        }
        takeSteps();
    }

    void pull()
    {
        std::size_t queued = 0;
        while (queued < bytes_.size()) {
            queued += std::min(options_.piece, bytes_.size() - queued);
            for (;;) {
                const auto needed = static_cast<std::size_t>(assembler_.needed());
                if (queued - fed_ < needed)
                    break;
                const std::span<std::uint8_t> space = assembler_.space();
                Require(space.size() >= needed);
                if (needed > 0)
                    std::memcpy(space.data(), bytes_.data() + fed_, needed);
                assembler_.commit(static_cast<int>(needed));
                fed_ += needed;
                requireSane();
                Require(takeStep()); // the bytes it needed are there
            }
        }
    }

    void takeSteps()
    {
        while (takeStep()) {
        }
    }

    bool takeStep()
    {
        const int held = assembler_.count();
        const FrameStep step = assembler_.next();
        if (step.kind == FrameStepKind::NeedBytes) {
            Require(assembler_.count() == held && step.frame.empty());
            return false;
        }
        // The step shows the bytes at the front of what was fed.
        Require(!step.frame.empty() && step.frame.size() <= static_cast<std::size_t>(held));
        Require(std::memcmp(step.frame.data(), bytes_.data() + gone_, step.frame.size()) == 0);
        checkStep(step, held);
        events_.push_back({step.kind, step.header, step.discarded, gone_});
        gone_ += static_cast<std::size_t>(held - assembler_.count());
        if (options_.streamStart && step.kind == FrameStepKind::HeaderAccepted &&
            step.header.payloadLength == 0) {
            options_.streamStart = false;
            const int before = assembler_.count();
            assembler_.afterStreamStart(true);
            Require(before - assembler_.count() == kFrameHeaderSize);
            gone_ += kFrameHeaderSize;
            Require(!assembler_.awaitingPayload());
        }
        requireSane();
        return true;
    }

    void checkStep(const FrameStep& step, int held) const
    {
        const std::uint8_t* front = step.frame.data();
        const int dropped = held - assembler_.count();
        ReplyHeader checked;
        switch (step.kind) {
        case FrameStepKind::HeaderAccepted:
            Require(step.frame.size() == kHeaderBytes && dropped == 0);
            Require(CheckReplyHeader(front, checked) == 1);
            Require(checked.payloadLength == step.header.payloadLength &&
                    checked.payloadChecksum == step.header.payloadChecksum);
            Require(assembler_.awaitingPayload());
            return;
        case FrameStepKind::FrameAccepted:
        case FrameStepKind::PayloadRefused: {
            const int length = step.header.payloadLength;
            Require(length <= kPayloadAreaSize);
            Require(step.frame.size() == static_cast<std::size_t>(kFrameHeaderSize + length));
            Require(dropped == kFrameHeaderSize + length);
            Require(front[0] == kFrameSync && FrameChecksum(front, 0, kFrameHeaderSize) == 0);
            const bool sums = FrameChecksum(front, kFrameHeaderSize, length) == front[6];
            if (step.kind == FrameStepKind::FrameAccepted) {
                Require(length == 0 || sums);
                Require(step.payload().size() == static_cast<std::size_t>(length));
                Require(step.discarded == 0);
                // The values are the payload's whole words, as far as there are any.
                const auto values = DataValuesOf(step.payload());
                for (std::size_t i = 0; i < values.size(); ++i) {
                    const std::size_t low = kHeaderBytes + 2 * i;
                    const int word =
                        2 * i + 1 < step.payload().size() ? front[low] | (front[low + 1] << 8) : 0;
                    Require(values[i] == static_cast<std::int16_t>(word));
                }
            } else {
                Require(length > 0 && !sums && step.discarded == dropped);
            }
            Require(!assembler_.awaitingPayload());
            return;
        }
        case FrameStepKind::HeaderRefused:
        case FrameStepKind::Oversize: {
            Require(step.frame.size() == kHeaderBytes && step.discarded == dropped);
            const bool framed =
                front[0] == kFrameSync && FrameChecksum(front, 0, kFrameHeaderSize) == 0;
            Require(CheckReplyHeader(front, checked) == -1);
            Require(framed == (step.kind == FrameStepKind::Oversize));
            checkResync(dropped, held);
            Require(!assembler_.awaitingPayload());
            return;
        }
        case FrameStepKind::NeedBytes: break;
        }
        Require(false);
    }

    // A refused header drops up to the next sync byte: TCP looks through all
    // it holds, RS-232 in a stream through the header, in a poll nowhere.
    void checkResync(int dropped, int held) const
    {
        const FramePolicy policy = options_.policy;
        const int searched = policy.link == FrameLink::Tcp ? held : kFrameHeaderSize;
        Require(dropped >= 1 && dropped <= searched);
        if (policy.link == FrameLink::Serial && policy.cycle == FrameCycle::Poll) {
            Require(dropped == kFrameHeaderSize);
            return;
        }
        const std::uint8_t* front = bytes_.data() + gone_;
        Require(std::find(front + 1, front + dropped, kFrameSync) == front + dropped);
        Require(dropped == searched || front[dropped] == kFrameSync);
    }

    Options options_;
    std::span<const std::uint8_t> bytes_;
    FrameAssembler assembler_;
    std::vector<Event> events_;
    std::size_t fed_ = 0;  // bytes handed to the assembler
    std::size_t gone_ = 0; // bytes it took off
};

// Makes the bytes a sequence of frames (sync byte, payload length cut to what
// is left and to the payload area, both checksums), with the command byte
// choosing faults: bit 7 leaves the payload checksum, bit 6 the header
// checksum as they were, bit 5 keeps an oversize length.
void RepairFrames(std::vector<std::uint8_t>& bytes)
{
    std::size_t at = 0;
    while (bytes.size() - at >= static_cast<std::size_t>(kFrameHeaderSize)) {
        std::uint8_t* header = bytes.data() + at;
        const std::size_t left = bytes.size() - at - kFrameHeaderSize;
        const std::size_t announced = static_cast<std::size_t>(header[4] | (header[5] << 8));
        const bool keepOversize = (header[1] & 0x20U) != 0 && announced > kPayloadAreaSize;
        const std::size_t length =
            keepOversize ? 0
                         : std::min({announced, left, static_cast<std::size_t>(kPayloadAreaSize)});
        header[0] = kFrameSync;
        if (!keepOversize) {
            header[4] = static_cast<std::uint8_t>(length & 0xFFU);
            header[5] = static_cast<std::uint8_t>(length >> 8);
        }
        if ((header[1] & 0x80U) == 0)
            header[6] = FrameChecksum(header, kFrameHeaderSize, static_cast<int>(length));
        if ((header[1] & 0x40U) == 0)
            header[7] = FrameChecksum(header, 0, 7);
        at += kFrameHeaderSize + length;
    }
}

std::vector<Event> AcceptedOnly(std::vector<Event> events)
{
    std::erase_if(events, [](const Event& event) { return !Accepted(event); });
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t choices = data[0];
    Options options;
    options.policy.link = (choices & 0x01U) != 0 ? FrameLink::Tcp : FrameLink::Serial;
    options.policy.cycle = (choices & 0x02U) != 0 ? FrameCycle::Stream : FrameCycle::Poll;
    options.push = (choices & 0x04U) != 0;
    options.streamStart = (choices & 0x10U) != 0;
    options.viaSpace = (choices & 0x20U) != 0;
    options.stepsEvery = 1 << ((choices >> 6) & 0x03U);
    options.piece = static_cast<std::size_t>(data[1]) + 1;
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    if ((choices & 0x08U) != 0)
        RepairFrames(bytes);

    const std::vector<Event> events = Run(options, bytes).events();

    // The same bytes all at once, pulled a step at a time. A pulled TCP or
    // RS-232 stream assembler holds no more than a step, so both drop as the
    // serial stream does; a serial poll keeps its own rule.
    Options whole = options;
    whole.push = false;
    whole.piece = bytes.size() + 1;
    if (options.policy.link == FrameLink::Tcp)
        whole.policy = {FrameLink::Serial, FrameCycle::Stream};
    const std::vector<Event> reference = Run(whole, bytes).events();
    // RS-232 reads the same steps however the bytes come; TCP may refuse a
    // header before the next sync byte has come, but finds the same frames.
    if (options.policy.link == FrameLink::Serial)
        Require(events == reference);
    else
        Require(AcceptedOnly(events) == AcceptedOnly(reference));
    return 0;
}
