// The transport of each slot, and the request sent to every active sensor.
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

SlotTransport& SerialTransportInstance();
SlotTransport& TcpTransportInstance();

SlotTransport* TransportOf(int slot)
{
    switch (SlotOf(slot).protocol) {
    case kProtocolRs232: return &SerialTransportInstance();
    case kProtocolTcp: return &TcpTransportInstance();
    default: return nullptr;
    }
}

namespace {

void Broadcast(bool keepInput)
{
    const std::uint8_t* request = RequestBuffer().data();
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotLink& link = SlotOf(s);
        if (link.active != 1)
            continue;
        if (!keepInput)
            link.receiveBuffer.fill(0);
        SlotTransport* transport = TransportOf(s);
        if (transport == nullptr)
            continue;
        if (!keepInput)
            transport->discardInput(s);
        transport->write(s, request, kRequestHeaderBytes);
        if (transport->yieldsAfterBroadcast())
            ProcessSystemEvents();
    }
}

} // namespace

void BroadcastRequest()
{
    Broadcast(false);
}

void BroadcastRequestKeepingInput()
{
    Broadcast(true);
}

void CloseSlotLinks()
{
    for (int s = 0; s < kLinkSlots; ++s) {
        DisconnectSlot(s);
        CloseCom(SlotOf(s).comPort);
    }
}
