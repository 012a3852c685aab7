// The TCP callbacks of the slots: data-ready pushes the arriving bytes into
// the slot's frame assembler, a disconnect is a lost link.
#include "core/readings/reading_sinks.h"
#include "link/link_state.h"
#include "link/transport.h"

#include <span>

namespace {

constexpr const char* kSensorDisconnectedText = "Sensor is Disconnected";

template <int Slot> int SlotCallback(std::uint32_t handle, int event, int, void* links)
{
    if (links != nullptr)
        HandleSlotTcpEvent(*static_cast<LinkState*>(links), Slot, handle, event);
    return 0;
}

constexpr TcpCallbackPtr kSlotCallbacks[kLinkSlots] = {
    SlotCallback<0>, SlotCallback<1>, SlotCallback<2>, SlotCallback<3>, SlotCallback<4>,
    SlotCallback<5>, SlotCallback<6>, SlotCallback<7>, SlotCallback<8>,
};

void OnDataReady(LinkState& links, int slot, std::uint32_t handle)
{
    SlotLink& link = SlotOf(links, slot);
    // Not connected (yet), or an event of a conversation the slot no longer
    // holds: the bytes stay waiting on the conversation.
    if (link.connected != 1 || handle != link.tcpHandle)
        return;
    const std::span<std::uint8_t> space = link.frames.space();
    if (space.empty())
        return; // full: the bytes wait until a step makes room
    const int n = ClientTCPRead(links.tcp, handle, space.data(), static_cast<int>(space.size()),
                                kTcpTimeoutMs);
    link.frames.commit(n); // a failed read adds nothing
}

void OnDisconnect(LinkState& links, int slot, std::uint32_t handle)
{
    SlotLink& link = SlotOf(links, slot);
    if (slot == 0) {
        if (handle == link.tcpHandle)
            link.connected = 0;
        return;
    }
    link.active = 0;
    link.connected = 0;
    links.sinks.publishLinkEvent(slot, LinkEventKind::Lost, kSensorDisconnectedText);
}

} // namespace

TcpCallbackPtr SlotTcpCallback(int slot)
{
    return kSlotCallbacks[IsLinkSlot(slot) ? slot : 0];
}

void HandleSlotTcpEvent(LinkState& links, int slot, std::uint32_t handle, int event)
{
    if (!IsLinkSlot(slot))
        return;
    if (event == TCP_DATAREADY)
        OnDataReady(links, slot, handle);
    else if (event == TCP_DISCONNECT)
        OnDisconnect(links, slot, handle);
}

void TakeWaitingTcpBytes(LinkState& links, int slot)
{
    const SlotLink& link = SlotOf(links, slot);
    if (link.connected == 1 && link.frames.room() > 0 &&
        ClientTCPBytesWaiting(links.tcp, link.tcpHandle) > 0)
        OnDataReady(links, slot, link.tcpHandle);
}

void HoldSlotDataReady(LinkState& links, bool hold)
{
    HoldTCPDataReady(links.tcp, hold);
}
