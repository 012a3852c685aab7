// One interface for the link of a sensor slot, with the serial port and the
// TCP conversation behind it. The exchange and the acquisition cycle talk to
// a slot only through it; what differs between the two links is the
// transport's policy, not a branch in their callers.
//
// Every operation acts on the slot's record in the given link state: the
// receive buffer holds the reply header at 0..7 and the payload from 8, and
// the receive count says how many bytes the next step can take.
#pragma once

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
    // Before a request: whatever the link still holds for the slot is dropped.
    virtual void discardInput(LinkState& links, int slot) const = 0;
    // Sends count bytes; the number sent, or a negative status.
    virtual int write(LinkState& links, int slot, const std::uint8_t* bytes, int count) const = 0;
    // Brings the slot's receive count up to date with what has arrived, as
    // far as the next step needs: a count that already reaches `needed` may
    // stay as it is (a TCP slot then leaves the bytes behind it waiting on the
    // conversation, and moves fewer bytes when a frame is taken off).
    virtual void refreshCount(LinkState& links, int slot, int needed) const = 0;
    // True when bytes have arrived that the receive count does not take in
    // yet (a TCP slot's receive buffer was full when they came, or its count
    // already held the next step).
    virtual bool bytesBeyondCount(LinkState& links, int slot) const = 0;
    // The receive count at which a payload of `length` bytes can be taken.
    virtual int countForPayload(int length) const = 0;
    // Brings the 8 header bytes, or the payload behind them, into the receive
    // buffer; the link's error bits (0 = none). streamFrame: the payload of a
    // streamed frame.
    virtual int takeHeader(LinkState& links, int slot) const = 0;
    virtual int takePayload(LinkState& links, int slot, int length, bool streamFrame) const = 0;
    // After a payload of `length` bytes was checked, accepted or not.
    virtual void afterFrame(LinkState& links, int slot, int length, bool accepted) const = 0;
    // After a refused header: drops what cannot start a frame.
    virtual void afterBadHeader(LinkState& links, int slot, bool streaming) const = 0;
    // After the stream start exchange: answered or not.
    virtual void afterStreamStart(LinkState& links, int slot, bool answered) const = 0;
    // True when a broadcast lets events run after writing to this link.
    virtual bool yieldsAfterBroadcast() const = 0;
};

// The transport of the slot's protocol (0 RS-232, 1 TCP); nullptr for a
// protocol with no link, which neither sends nor receives anything.
const SlotTransport* TransportOf(const LinkState& links, int slot);
