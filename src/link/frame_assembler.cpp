/*
 * Assembles sensor frames from bytes held between begin_ and end_ of a fixed buffer. Callers add
 * bytes through space and commit, or through append, then call next. next first checks an 8-byte
 * header, then waits until the payload it announces is held. Dropping bytes only moves begin_, and
 * compact shifts the held bytes to the front when room at the end is needed. The policy's link and
 * cycle decide how far a refused header is skipped.
 */
#include "link/frame_assembler.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr auto kHeaderBytes = static_cast<std::size_t>(kFrameHeaderSize);

bool SyncAndChecksumHold(const std::uint8_t* header8)
{
    return header8[0] == kFrameSync && FrameChecksum(header8, 0, kFrameHeaderSize) == 0;
}

} // namespace

std::array<std::int16_t, kReadingValueCount> DataValuesOf(std::span<const std::uint8_t> payload)
{
    std::array<std::int16_t, kReadingValueCount> values{};
    // Whole words only, low byte first: bytes 0x34, 0x12 give 4660 and 0xFF, 0xFF give -1. An odd
    // last byte and words past the array are ignored, and untaken entries stay 0.
    const std::size_t words = std::min(payload.size() / 2, values.size());
    for (std::size_t i = 0; i < words; ++i) {
        const auto low = static_cast<unsigned>(payload[2 * i]);
        const auto high = static_cast<unsigned>(payload[2 * i + 1]);
        values[i] = static_cast<std::int16_t>(low | (high << 8));
    }
    return values;
}

std::optional<LinkEventKind> LinkEventOf(FrameStepKind kind)
{
    switch (kind) {
    case FrameStepKind::HeaderRefused:
    case FrameStepKind::Oversize: return LinkEventKind::BadHeader;
    case FrameStepKind::PayloadRefused: return LinkEventKind::BadPayload;
    case FrameStepKind::NeedBytes:
    case FrameStepKind::HeaderAccepted:
    case FrameStepKind::FrameAccepted: break;
    }
    return std::nullopt;
}

std::span<const std::uint8_t> FrameAssembler::bytes() const
{
    return {front(), static_cast<std::size_t>(count())};
}

int FrameAssembler::needed() const
{
    // Awaiting a 100-byte payload with 50 bytes held gives 108 - 50 = 58.
    const int step = awaitingPayload_ ? kFrameHeaderSize + header_.payloadLength : kFrameHeaderSize;
    return std::max(step - count(), 0);
}

std::span<std::uint8_t> FrameAssembler::space()
{
    compact();
    return std::span<std::uint8_t>(buffer_).subspan(static_cast<std::size_t>(end_));
}

void FrameAssembler::commit(int n)
{
    end_ += std::clamp(n, 0, kFrameBufferSize - end_);
}

std::size_t FrameAssembler::append(std::span<const std::uint8_t> incoming)
{
    // Takes no more than room() allows; it compacts only when the tail is too short, so most
    // appends are a plain copy.
    const std::size_t taken = std::min(incoming.size(), static_cast<std::size_t>(room()));
    if (taken == 0)
        return 0;
    if (taken > static_cast<std::size_t>(kFrameBufferSize - end_))
        compact();
    std::memcpy(buffer_.data() + end_, incoming.data(), taken);
    end_ += static_cast<int>(taken);
    return taken;
}

FrameStep FrameAssembler::next()
{
    FrameStep step;
    if (!awaitingPayload_) {
        if (count() < kFrameHeaderSize)
            return step;
        step.frame = {front(), kHeaderBytes};
        ReplyHeader header;
        if (CheckReplyHeader(front(), header) != 1) {
            // When sync and checksum hold yet the header check refuses the header, the step is
            // reported as Oversize rather than HeaderRefused.
            step.kind = SyncAndChecksumHold(front()) ? FrameStepKind::Oversize
                                                     : FrameStepKind::HeaderRefused;
            step.discarded = dropRefusedHeader();
            return step;
        }
        header_ = header;
        awaitingPayload_ = true;
        step.kind = FrameStepKind::HeaderAccepted;
        step.header = header_;
        return step;
    }

    const int length = header_.payloadLength; // at most kPayloadAreaSize: checked with the header
    const int frameSize = kFrameHeaderSize + length;
    if (count() < frameSize)
        return step;
    step.header = header_;
    step.frame = {front(), static_cast<std::size_t>(frameSize)};
    // A payload of 0 bytes is complete with its header: its checksum is not examined.
    const bool accepted =
        length == 0 || CheckReplyPayload(front() + kFrameHeaderSize, header_.payloadLength,
                                         header_.payloadChecksum) == 1;
    step.kind = accepted ? FrameStepKind::FrameAccepted : FrameStepKind::PayloadRefused;
    step.discarded = accepted ? 0 : frameSize;
    awaitingPayload_ = false;
    // The frame leaves the buffer whether accepted or not, so the bytes behind it begin the next
    // header.
    drop(frameSize);
    return step;
}

void FrameAssembler::reset()
{
    begin_ = 0;
    end_ = 0;
    awaitingPayload_ = false;
}

void FrameAssembler::afterStreamStart(bool answered)
{
    if (!answered) {
        reset();
        return;
    }
    // After an answered stream start, a frame whose header was already taken is dropped, at most
    // as many bytes as are held, and the assembler waits for a header again.
    if (awaitingPayload_) {
        drop(std::min(kFrameHeaderSize + header_.payloadLength, count()));
        awaitingPayload_ = false;
    }
}

void FrameAssembler::drop(int n)
{
    begin_ += std::clamp(n, 0, count());
    // An emptied buffer returns to offset 0, so the next append finds the whole buffer free at the
    // end without a move.
    if (begin_ == end_) {
        begin_ = 0;
        end_ = 0;
    }
}

void FrameAssembler::compact()
{
    if (begin_ == 0)
        return;
    const int held = count();
    std::memmove(buffer_.data(), front(), static_cast<std::size_t>(held));
    begin_ = 0;
    end_ = held;
}

int FrameAssembler::dropRefusedHeader()
{
    int dropped = kFrameHeaderSize;
    if (policy_.link == FrameLink::Tcp || policy_.cycle == FrameCycle::Stream) {
        // TCP looks for the next frame start in everything held; RS-232 only
        // inside the refused header, the rest being still (or as if) queued.
        const int searched = policy_.link == FrameLink::Tcp ? count() : kFrameHeaderSize;
        const std::uint8_t* begin = front();
        // The search starts at offset 1 and drops everything before the next sync byte. A refused
        // RS-232 stream header with sync at offset 5 drops 5 bytes, and 20 held TCP bytes with no
        // sync drop all 20. A polling RS-232 link drops the 8 header bytes.
        dropped = static_cast<int>(std::find(begin + 1, begin + searched, kFrameSync) - begin);
    }
    drop(dropped);
    return dropped;
}
