// The TCP callbacks of the slots and the receive buffer they fill.
#include "core/readings/reading_sinks.h"
#include "link/link_state.h"
#include "link/transport.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSensorDisconnectedText = "Sensor is Disconnected";

template <int Slot> int SlotCallback(std::uint32_t handle, int event, int, void*)
{
    HandleSlotTcpEvent(Slot, handle, event);
    return 0;
}

constexpr TcpCallbackPtr kSlotCallbacks[kLinkSlots] = {
    SlotCallback<0>, SlotCallback<1>, SlotCallback<2>, SlotCallback<3>, SlotCallback<4>,
    SlotCallback<5>, SlotCallback<6>, SlotCallback<7>, SlotCallback<8>,
};

void OnDataReady(int slot, std::uint32_t handle)
{
    SlotLink& link = SlotOf(slot);
    // Not connected (yet), or an event of a conversation the slot no longer
    // holds: the bytes stay waiting on the conversation.
    if (link.connected != 1 || handle != link.tcpHandle)
        return;
    const std::span<std::uint8_t> space = ReceiveSpace(slot);
    if (space.empty())
        return; // full: the bytes wait until the receiver makes room
    const int n =
        ClientTCPRead(handle, space.data(), static_cast<int>(space.size()), kTcpTimeoutMs);
    CommitReceived(slot, n);
}

void OnDisconnect(int slot, std::uint32_t handle)
{
    SlotLink& link = SlotOf(slot);
    if (slot == 0) {
        if (handle == link.tcpHandle)
            link.connected = 0;
        return;
    }
    link.active = 0;
    link.connected = 0;
    PublishLinkEvent(slot, LinkEventKind::Lost, kSensorDisconnectedText);
}

} // namespace

TcpCallbackPtr SlotTcpCallback(int slot)
{
    return kSlotCallbacks[IsLinkSlot(slot) ? slot : 0];
}

void HandleSlotTcpEvent(int slot, std::uint32_t handle, int event)
{
    if (!IsLinkSlot(slot))
        return;
    if (event == TCP_DATAREADY)
        OnDataReady(slot, handle);
    else if (event == TCP_DISCONNECT)
        OnDisconnect(slot, handle);
}

void TakeWaitingBytes(int slot)
{
    const SlotLink& link = SlotOf(slot);
    if (link.connected == 1 && link.receiveCount < kReceiveBufferSize &&
        ClientTCPBytesWaiting(link.tcpHandle) > 0)
        OnDataReady(slot, link.tcpHandle);
}

void HoldSlotDataReady(bool hold)
{
    HoldTCPDataReady(hold);
}

std::span<std::uint8_t> ReceiveSpace(int slot)
{
    SlotLink& link = SlotOf(slot);
    const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
    return std::span<std::uint8_t>(link.receiveBuffer).subspan(static_cast<std::size_t>(count));
}

void CommitReceived(int slot, int byteCount)
{
    if (byteCount <= 0)
        return;
    SlotLink& link = SlotOf(slot);
    const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
    link.receiveCount = count + std::min(byteCount, kReceiveBufferSize - count);
}

void ResetReceiveCount(int slot)
{
    SlotLink& link = SlotOf(slot);
    link.receiveCount = 0;
    if (link.connected == 1)
        ResumeTCPDataReady(link.tcpHandle);
}

void ConsumeFrame(int slot, int length)
{
    SlotLink& link = SlotOf(slot);
    const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
    const int taken = std::clamp(length, 0, count);
    const int kept = count - taken;
    std::uint8_t* buffer = link.receiveBuffer.data();
    if (kept > 0)
        std::memmove(buffer, buffer + taken, static_cast<std::size_t>(kept));
    std::fill(buffer + kept, buffer + kReceiveBufferSize, std::uint8_t{0});
    link.receiveCount = kept;
    // What waits on the conversation is taken when the next step needs it
    // (refreshCount): the bytes kept are fewer to move at the next frame.
}
