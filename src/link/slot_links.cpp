// The transport of each slot, and the request sent to every active sensor.
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

const SlotTransport& SerialTransportInstance();
const SlotTransport& TcpTransportInstance();

// Picks the transport from the slot's protocol; any other protocol gives null, and each caller
// here then skips the transport step.
const SlotTransport* TransportOf(const LinkState& links, int slot)
{
    switch (SlotOf(links, slot).protocol) {
    case kProtocolRs232: return &SerialTransportInstance();
    case kProtocolTcp: return &TcpTransportInstance();
    default: return nullptr;
    }
}

void DiscardSlotInput(LinkState& links, int slot)
{
    // The slot's frame assembler is reset first, even when the slot has no transport to flush.
    SlotOf(links, slot).frames.reset();
    if (const SlotTransport* transport = TransportOf(links, slot))
        transport->discardInput(links, slot);
}

void AfterStreamStart(LinkState& links, int slot, bool answered)
{
    SlotOf(links, slot).frames.afterStreamStart(answered);
    const SlotTransport* transport = TransportOf(links, slot);
    // Only an unanswered stream start tells the transport that room was made; for RS-232 that call
    // does nothing.
    if (!answered && transport != nullptr)
        transport->madeRoom(links, slot);
}

namespace {

void Broadcast(LinkState& links, bool keepInput)
{
    const std::uint8_t* request = links.request.data();
    // Slot 0 never gets the request, and only slots whose active is exactly 1 do.
    for (int s = 1; s < kLinkSlots; ++s) {
        if (SlotOf(links, s).active != 1)
            continue;
        if (!keepInput)
            DiscardSlotInput(links, s);
        const SlotTransport* transport = TransportOf(links, s);
        if (transport == nullptr)
            continue;
        // Only the first kRequestHeaderBytes of links.request are sent.
        transport->write(links, s, request, kRequestHeaderBytes);
        // The serial transport lets pending events run after each write, before the next slot is
        // sent its request.
        if (transport->yieldsAfterBroadcast())
            ProcessSystemEvents();
    }
}

} // namespace

void BroadcastRequest(LinkState& links)
{
    Broadcast(links, false);
}

void BroadcastRequestKeepingInput(LinkState& links)
{
    Broadcast(links, true);
}

void CloseSlotLinks(LinkState& links)
{
    // Starts at slot 0, unlike the broadcast; because ports are shared by number, CloseCom closes
    // each port whoever opened it.
    for (int s = 0; s < kLinkSlots; ++s) {
        DisconnectSlot(links, s);
        CloseCom(links.serial, SlotOf(links, s).comPort);
    }
}
