// The TCP callbacks of the slots and the receive buffer they fill.
#include "core/readings/reading_sinks.h"
#include "link/link_state.h"
#include "link/transport.h"

#include <algorithm>
#include <cstring>

namespace {

// Text of the link event published when a sensor slot's conversation is lost; slot 0 publishes
// nothing.
constexpr const char* kSensorDisconnectedText = "Sensor is Disconnected";

// One instance per slot, so each slot's number is fixed in its own callback. The callback data
// must be the LinkState given at connect time. A null pointer drops the event, and the result is
// always 0.
template <int Slot> int SlotCallback(std::uint32_t handle, int event, int, void* links)
{
    if (links != nullptr)
        HandleSlotTcpEvent(*static_cast<LinkState*>(links), Slot, handle, event);
    return 0;
}

// Entry n is bound to slot n, and SlotTcpCallback indexes this table directly by slot number.
constexpr TcpCallbackPtr kSlotCallbacks[kLinkSlots] = {
    SlotCallback<0>, SlotCallback<1>, SlotCallback<2>, SlotCallback<3>, SlotCallback<4>,
    SlotCallback<5>, SlotCallback<6>, SlotCallback<7>, SlotCallback<8>,
};

// Makes one read per event, at most the free room after receiveCount. Whatever does not fit stays
// on the conversation until TakeWaitingBytes or ResetReceiveCount brings it in.
void OnDataReady(LinkState& links, int slot, std::uint32_t handle)
{
    SlotLink& link = SlotOf(links, slot);
    // Not connected (yet), or an event of a conversation the slot no longer
    // holds: the bytes stay waiting on the conversation.
    if (link.connected != 1 || handle != link.tcpHandle)
        return;
    // For example, a receiveCount of 10 gives a span of kReceiveBufferSize − 10 bytes starting at
    // byte 10.
    const std::span<std::uint8_t> space = ReceiveSpace(links, slot);
    if (space.empty())
        return; // full: the bytes wait until the receiver makes room
    const int n = ClientTCPRead(links.tcp, handle, space.data(), static_cast<int>(space.size()),
                                kTcpTimeoutMs);
    // A failed read returns zero or a negative value, and CommitReceived leaves the count
    // unchanged for it.
    CommitReceived(links, slot, n);
}

// Slot 0 only clears its flag when the handle is its current one, so an old conversation's
// disconnect does not mark a newer one as lost. Slots 1..8 are deactivated and reported without
// that check.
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

// A slot number outside 0..8 falls back to slot 0's callback.
TcpCallbackPtr SlotTcpCallback(int slot)
{
    return kSlotCallbacks[IsLinkSlot(slot) ? slot : 0];
}

// Events other than data-ready and disconnect are ignored.
void HandleSlotTcpEvent(LinkState& links, int slot, std::uint32_t handle, int event)
{
    if (!IsLinkSlot(slot))
        return;
    if (event == TCP_DATAREADY)
        OnDataReady(links, slot, handle);
    else if (event == TCP_DISCONNECT)
        OnDisconnect(links, slot, handle);
}

// Passes the slot's own handle, so the handle check in OnDataReady always passes here. It reads
// only when there is room and the conversation reports waiting bytes.
void TakeWaitingBytes(LinkState& links, int slot)
{
    const SlotLink& link = SlotOf(links, slot);
    if (link.connected == 1 && link.receiveCount < kReceiveBufferSize &&
        ClientTCPBytesWaiting(links.tcp, link.tcpHandle) > 0)
        OnDataReady(links, slot, link.tcpHandle);
}

void HoldSlotDataReady(LinkState& links, bool hold)
{
    HoldTCPDataReady(links.tcp, hold);
}

// Clamping the count keeps the span inside the buffer: a negative count gives the whole buffer,
// and a count at or above the size gives an empty span.
std::span<std::uint8_t> ReceiveSpace(LinkState& links, int slot)
{
    SlotLink& link = SlotOf(links, slot);
    const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
    return std::span<std::uint8_t>(link.receiveBuffer).subspan(static_cast<std::size_t>(count));
}

void CommitReceived(LinkState& links, int slot, int byteCount)
{
    if (byteCount <= 0)
        return;
    SlotLink& link = SlotOf(links, slot);
    const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
    // The total is capped at kReceiveBufferSize. For example, with 4 bytes of room, a commit of 10
    // adds only 4.
    link.receiveCount = count + std::min(byteCount, kReceiveBufferSize - count);
}

// After the count drops to 0, data-ready events resume, so bytes left waiting while the buffer was
// full come in again.
void ResetReceiveCount(LinkState& links, int slot)
{
    SlotLink& link = SlotOf(links, slot);
    link.receiveCount = 0;
    if (link.connected == 1)
        ResumeTCPDataReady(links.tcp, link.tcpHandle);
}

// Takes length bytes off the front of the buffer and moves the rest down. For example, with count
// 30 and length 20, bytes 20..29 move to 0..9 and the count becomes 10. A length above the count
// takes everything, and a negative length takes nothing.
void ConsumeFrame(LinkState& links, int slot, int length)
{
    SlotLink& link = SlotOf(links, slot);
    const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
    const int taken = std::clamp(length, 0, count);
    const int kept = count - taken;
    std::uint8_t* buffer = link.receiveBuffer.data();
    if (kept > 0)
        std::memmove(buffer, buffer + taken, static_cast<std::size_t>(kept));
    // Zeroing everything behind the kept bytes leaves none of the taken frame's bytes in the
    // buffer.
    std::fill(buffer + kept, buffer + kReceiveBufferSize, std::uint8_t{0});
    link.receiveCount = kept;
    // What waits on the conversation is taken when the next step needs it
    // (refreshCount): the bytes kept are fewer to move at the next frame.
}
