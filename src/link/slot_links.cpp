// The transport of each slot, and the request sent to every active sensor.
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

const SlotTransport& SerialTransportInstance();
const SlotTransport& TcpTransportInstance();

const SlotTransport* TransportOf(const LinkState& links, int slot)
{
    switch (SlotOf(links, slot).protocol) {
    case kProtocolRs232: return &SerialTransportInstance();
    case kProtocolTcp: return &TcpTransportInstance();
    default: return nullptr;
    }
}

namespace {

void Broadcast(LinkState& links, bool keepInput)
{
    const std::uint8_t* request = links.request.data();
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotLink& link = SlotOf(links, s);
        if (link.active != 1)
            continue;
        if (!keepInput)
            link.receiveBuffer.fill(0);
        const SlotTransport* transport = TransportOf(links, s);
        if (transport == nullptr)
            continue;
        if (!keepInput)
            transport->discardInput(links, s);
        transport->write(links, s, request, kRequestHeaderBytes);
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
    for (int s = 0; s < kLinkSlots; ++s) {
        DisconnectSlot(links, s);
        CloseCom(links.serial, SlotOf(links, s).comPort);
    }
}
