// Feeds arbitrary bytes through the receive path of a TCP slot as a run takes
// them: the data-ready push into the slot's frame assembler (in pieces of
// arbitrary size, also when it is full, with reads that report more than the
// room), then the cycle's header and payload steps, polling or streaming,
// with their link events, decoding and readings, and the check text of every
// frame taken. Nothing may overrun the assembler, a step may not run without
// its bytes, and every reading must be the decoded words of an accepted
// payload.
#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "core/frame/frame.h"
#include "core/readings/reading_sinks.h"
#include "link/exchange.h"
#include "link/frame_assembler.h"
#include "link/link_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSlot = 1;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Counts what the steps hand on; every reading's values must be the first
// words the session decoded.
class CountingSink final : public ReadingSink {
public:
    explicit CountingSink(AcquisitionSession& session) : session_(session) {}
    void takeReading(const Reading& reading) override
    {
        Require(reading.slot == kSlot);
        Require(std::equal(reading.values.begin(), reading.values.end(),
                           session_.decodedWords().begin()));
        ++readings;
    }
    void takeLinkEvent(const LinkEvent& event) override
    {
        Require(event.slot == kSlot);
        ++events;
    }
    int readings = 0;
    int events = 0;

private:
    AcquisitionSession& session_;
};

// The session the receive path works on: one for the whole run.
AcquisitionSession& Session()
{
    static AcquisitionSession session;
    return session;
}

// Takes the steps the bytes held allow, as the stream cycle's passes do.
void TakeSteps(AcquisitionSession& session, bool streaming)
{
    FrameAssembler& frames = session.slot(kSlot).frames;
    for (;;) {
        const int before = frames.count();
        const bool payloadStep = frames.awaitingPayload();
        const int needed = frames.needed();
        if (payloadStep)
            ReceivePayload(session, kSlot);
        else
            ReceiveHeader(session, kSlot);
        Require(frames.count() >= 0 && frames.count() <= kFrameBufferSize);
        if (needed > 0) { // nothing could be taken, nothing may have changed
            Require(frames.count() == before && frames.awaitingPayload() == payloadStep);
            return;
        }
        if (payloadStep) {
            Require(!frames.awaitingPayload());
            Require(frames.count() == before - kFrameHeaderSize - frames.header().payloadLength);
        } else {
            Require(frames.header().payloadLength <= kPayloadAreaSize);
            Require(frames.count() < before || frames.awaitingPayload());
        }
        Require(CheckTextOf(frames.bytes()).size() <= kCheckTextCapacity);
        if (!streaming && frames.awaitingPayload() && frames.header().payloadLength == 0)
            return; // a polling pass takes no payload step for an empty payload
    }
}

// Makes the bytes a sequence of well-formed frames (sync byte, payload length
// cut to what is left and to the payload area, both checksums), so that the
// payload path and the taking of frames are reached as often as the refusals.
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
    if (size < 2)
        return 0;
    AcquisitionSession& session = Session();
    session.sinks().detachAll();
    CountingSink sink(session);
    session.sinks().attach(sink);
    SlotLink& link = session.slot(kSlot);
    link = SlotLink{};
    link.protocol = kProtocolTcp;
    link.active = 1; // not connected: only the bytes pushed here arrive

    // First byte: bit 7 makes the rest well-formed frames; bits 0..6 the piece
    // size (1..128) in which the bytes arrive. Second byte: bit 0 streams.
    const std::size_t piece = static_cast<std::size_t>(data[0] & 0x7FU) + 1;
    const bool streaming = (data[1] & 1U) != 0;
    session.run().recordMode = streaming ? kRecordModeStream : kRecordModePoll;
    std::vector<std::uint8_t> stream(data + 2, data + size);
    if ((data[0] & 0x80U) != 0)
        RepairFrames(stream);
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t arrived = std::min(piece, stream.size() - at);
        const std::span<std::uint8_t> space = link.frames.space();
        const std::size_t stored = std::min(arrived, space.size());
        if (stored > 0)
            std::memcpy(space.data(), stream.data() + at, stored);
        // A read may report more than the room it was given: only the room counts.
        link.frames.commit(static_cast<int>(arrived));
        Require(link.frames.count() <= kFrameBufferSize);
        at += arrived;
        TakeSteps(session, streaming);
    }
    Require(sink.readings <= static_cast<int>(stream.size() / kFrameHeaderSize));
    session.sinks().detachAll();
    return 0;
}
