// Feeds arbitrary bytes through the TCP receive path of a slot: the data-ready
// append into the receive buffer (in pieces of arbitrary size, also when the
// buffer is full), the header and payload checks as the exchange applies them,
// the check text, and taking a frame off the buffer so that what followed it
// is kept. Nothing may overrun the receive buffer or leave its count outside
// 0..1024.
#include "core/frame/frame.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/clock.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/transport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSlot = 1;

// The links the receive path works on: one set for the whole run.
LinkState& Links()
{
    static SinkList sinks(SystemClock());
    static LinkState links(sinks, SystemClock());
    return links;
}

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void RequireSane(const SlotLink& link)
{
    Require(link.receiveCount >= 0 && link.receiveCount <= kReceiveBufferSize);
}

// Takes every complete frame at the start of the buffer as the receivers do.
void TakeFrames()
{
    SlotLink& link = SlotOf(Links(), kSlot);
    while (link.receiveCount >= kFrameHeaderSize) {
        if (TakeReplyHeader(Links(), kSlot) != 1) { // rejected: everything buffered goes
            link.receiveBuffer.fill(0);
            link.receiveCount = 0;
            return;
        }
        const int length = link.replyHeader.payloadLength;
        Require(length <= kPayloadAreaSize);
        if (link.receiveCount < kFrameHeaderSize + length)
            return; // the rest of the payload is still to come
        if (length > 0)
            TakeReplyPayload(Links(), kSlot);
        Require(CheckTextOf(Links(), kSlot).size() <= kCheckTextCapacity);
        const int before = link.receiveCount;
        ConsumeFrame(Links(), kSlot, kFrameHeaderSize + length);
        Require(link.receiveCount == before - kFrameHeaderSize - length);
        RequireSane(link);
    }
}

// Makes the bytes a sequence of well-formed frames (sync byte, payload length
// cut to what is left and to the payload area, both checksums), so that the
// payload path and the taking of frames are reached as often as the rejects.
void RepairFrames(std::vector<std::uint8_t>& bytes)
{
    std::size_t at = 0;
    while (bytes.size() - at >= static_cast<std::size_t>(kFrameHeaderSize)) {
        std::uint8_t* header = bytes.data() + at;
        const std::size_t left = bytes.size() - at - kFrameHeaderSize;
        const std::size_t announced = static_cast<std::size_t>(header[4] | (header[5] << 8));
        const std::size_t length =
            std::min({announced, left, static_cast<std::size_t>(kPayloadAreaSize)});
        header[0] = kFrameSync;
        header[4] = static_cast<std::uint8_t>(length & 0xFFU);
        header[5] = static_cast<std::uint8_t>(length >> 8);
        header[6] = FrameChecksum(header, kFrameHeaderSize, static_cast<int>(length));
        header[7] = FrameChecksum(header, 0, 7);
        at += kFrameHeaderSize + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    SlotLink& link = SlotOf(Links(), kSlot);
    link = SlotLink{};
    link.protocol = kProtocolTcp;

    // First byte: bit 7 makes the rest well-formed frames; bits 0..6 the piece
    // size (1..128) in which the bytes arrive.
    const std::size_t piece = static_cast<std::size_t>(data[0] & 0x7FU) + 1;
    std::vector<std::uint8_t> stream(data + 1, data + size);
    if ((data[0] & 0x80U) != 0)
        RepairFrames(stream);
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t arrived = std::min(piece, stream.size() - at);
        const std::span<std::uint8_t> space = ReceiveSpace(Links(), kSlot);
        Require(space.data() + space.size() == link.receiveBuffer.data() + kReceiveBufferSize);
        const std::size_t stored = std::min(arrived, space.size());
        if (stored > 0)
            std::memcpy(space.data(), stream.data() + at, stored);
        // A read may report more than the room it was given: the count still
        // only grows by the room.
        CommitReceived(Links(), kSlot, static_cast<int>(arrived));
        RequireSane(link);
        at += arrived;
        TakeFrames();
    }
    ConsumeFrame(Links(), kSlot, static_cast<int>(data[0]) * 5);
    RequireSane(link);
    return 0;
}
