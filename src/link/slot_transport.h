// One interface for the link of a sensor slot, with the serial port and the
// TCP conversation behind it. A transport only moves bytes: it opens the link,
// drops what the link holds, writes, and brings received bytes into the
// slot's frame assembler (SlotLink::frames, link/frame_assembler.h), which
// turns them into headers, payloads and refusals. The exchange and the
// acquisition cycle talk to a slot only through these two.
#pragma once

#include "link/frame_assembler.h"

#include <cstdint>

struct LinkState;

// A transport keeps no state of its own: everything it works on is the
// slot's record and the links' ports.
class SlotTransport {
public:
    virtual ~SlotTransport() = default;

    // Opens the links' current slot's link (currentSlot): sets the last link
    // status and, on failure, the link error text.
    virtual void open(LinkState& links) const = 0;
    // Before a request: whatever the link still holds for the slot is dropped
    // (DiscardSlotInput empties the slot's assembler as well).
    virtual void discardInput(LinkState& links, int slot) const = 0;
    // The slot's assembler was emptied: bytes still waiting on the link may
    // come in again.
    virtual void madeRoom(LinkState& links, int slot) const = 0;
    // Sends count bytes; the number sent, or a negative status.
    virtual int write(LinkState& links, int slot, const std::uint8_t* bytes, int count) const = 0;
    // True when the bytes of the slot's next step (the assembler's needed())
    // have arrived; never waits. A TCP slot takes in bytes that found no room
    // when they came; an RS-232 slot counts its port's input queue.
    virtual bool stepReady(LinkState& links, int slot) const = 0;
    // Brings the bytes of the next step into the assembler: an RS-232 slot
    // reads exactly needed() bytes from its port (waiting at most the port's
    // read time-out), so the frames behind stay queued; a TCP slot has them
    // already. The link's error bits (0 = none).
    virtual int bringStep(LinkState& links, int slot) const = 0;
    // True when bytes have arrived that the assembler has not taken in yet.
    virtual bool bytesWaiting(LinkState& links, int slot) const = 0;
    // What a refused header drops on this link (FramePolicy).
    virtual FrameLink frameLink() const = 0;
    // True when a broadcast lets events run after writing to this link.
    virtual bool yieldsAfterBroadcast() const = 0;
};

// The transport of the slot's protocol (0 RS-232, 1 TCP); nullptr for a
// protocol with no link, which neither sends nor receives anything.
const SlotTransport* TransportOf(const LinkState& links, int slot);

// Empties the slot's assembler and drops what its link still holds.
void DiscardSlotInput(LinkState& links, int slot);
// After the stream start exchange of the slot, answered or not: the start
// reply is taken off and the streamed bytes behind it kept, or everything
// received is dropped (FrameAssembler::afterStreamStart).
void AfterStreamStart(LinkState& links, int slot, bool answered);
