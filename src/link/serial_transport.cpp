// The RS-232 link of a slot: the slot's COM port, read on demand. The receive
// count is the port's input-queue length (plus the bytes carried over, see
// below); header and payload are read from the port into the receive buffer
// when the queue holds them. Only the bytes a frame needs are read, so the
// frames behind it stay queued for the next steps. In a stream a refused
// header drops the bytes up to the next sync byte: the header bytes from that
// sync byte on are carried over, to be taken before the input queue.
#include "core/frame/frame.h"
#include "core/text/texts.h"
#include "link/link_errors.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <algorithm>
#include <span>

namespace {

constexpr long kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

void ClearReceiveBuffer(SlotLink& link)
{
    link.receiveBuffer.fill(0);
    link.receiveCount = 0;
}

int CarryCount(const SlotLink& link)
{
    return std::clamp(link.serialCarryCount, 0, kFrameHeaderSize);
}

// Reads count bytes into dest: the carried-over bytes first, then the port.
void ReadBytes(LinkState& links, SlotLink& link, std::span<std::uint8_t> dest, int count)
{
    count = std::clamp(count, 0, static_cast<int>(dest.size()));
    const int carried = CarryCount(link);
    const int fromCarry = std::min(carried, count);
    const auto carry = link.serialCarry.begin();
    std::copy(carry, carry + fromCarry, dest.begin());
    std::copy(carry + fromCarry, carry + carried, carry);
    link.serialCarryCount = carried - fromCarry;
    if (count > fromCarry)
        ComRd(links.serial, link.comPort, dest.subspan(static_cast<std::size_t>(fromCarry)),
              count - fromCarry);
}

// Keeps the header bytes from the first sync byte after byte 0 as the start
// of the next frame; none when the header holds no other sync byte.
void CarryFromNextSync(SlotLink& link)
{
    const auto begin = link.receiveBuffer.begin();
    const auto end = begin + kFrameHeaderSize;
    const auto next = std::find(begin + 1, end, kFrameSync);
    link.serialCarryCount = static_cast<std::int32_t>(end - next);
    std::copy(next, end, link.serialCarry.begin());
}

class SerialTransport final : public SlotTransport {
public:
    void open(LinkState& links) const override { OpenSerialLink(links); }

    void discardInput(LinkState& links, int slot) const override
    {
        SlotLink& link = SlotOf(links, slot);
        link.serialCarryCount = 0;
        FlushInQ(links.serial, link.comPort);
        FlushOutQ(links.serial, link.comPort);
    }

    int write(LinkState& links, int slot, const std::uint8_t* bytes, int count) const override
    {
        return ComWrt(links.serial, SlotOf(links, slot).comPort, bytes, count);
    }

    // The input queue's length costs one call: the count is always whole.
    void refreshCount(LinkState& links, int slot, int /*needed*/) const override
    {
        SlotLink& link = SlotOf(links, slot);
        link.receiveCount = CarryCount(link) + std::max(GetInQLen(links.serial, link.comPort), 0);
    }

    // The count is the input queue's length: nothing lies beyond it.
    bool bytesBeyondCount(LinkState& /*links*/, int /*slot*/) const override { return false; }

    int countForPayload(int length) const override { return length; }

    int takeHeader(LinkState& links, int slot) const override
    {
        SlotLink& link = SlotOf(links, slot);
        const int status = GetComStat(links.serial, link.comPort);
        ReadBytes(links, link, std::span(link.receiveBuffer).first(kFrameHeaderSize),
                  kFrameHeaderSize);
        return status;
    }

    // Whatever follows the payload stays queued: in a stream, the next frames.
    int takePayload(LinkState& links, int slot, int length, bool /*streamFrame*/) const override
    {
        SlotLink& link = SlotOf(links, slot);
        const int status = GetComStat(links.serial, link.comPort);
        ReadBytes(links, link, std::span(link.receiveBuffer).subspan(kFrameHeaderSize), length);
        return status;
    }

    void afterFrame(LinkState& links, int slot, int /*length*/, bool accepted) const override
    {
        if (!accepted)
            ClearReceiveBuffer(SlotOf(links, slot));
    }

    // The buffer is emptied; in a stream the bytes up to the next sync byte
    // are dropped, so a frame that starts inside the refused header, or right
    // behind it, is found by the next step.
    void afterBadHeader(LinkState& links, int slot, bool streaming) const override
    {
        SlotLink& link = SlotOf(links, slot);
        if (streaming)
            CarryFromNextSync(link);
        ClearReceiveBuffer(link);
    }

    void afterStreamStart(LinkState& links, int slot, bool /*answered*/) const override
    {
        SlotOf(links, slot).receiveCount = 0;
    }

    bool yieldsAfterBroadcast() const override { return true; }
};

} // namespace

const SlotTransport& SerialTransportInstance()
{
    static const SerialTransport transport;
    return transport;
}

long BaudRateForIndex(int index)
{
    if (index >= 0 && index < static_cast<int>(std::size(kBaudRates)))
        return kBaudRates[index];
    return 115200;
}

void OpenSerialLink(LinkState& links)
{
    SlotLink& link = SlotOf(links, links.currentSlot);
    const int port = link.comPort;
    CloseCom(links.serial, port);
    link.serialCarryCount = 0;
    const int status = OpenComConfig(links.serial, port, "", BaudRateForIndex(link.baudRateIndex),
                                     0, 8, 1, kSerialQueueSize, kSerialQueueSize);
    links.lastLinkStatus = status;
    if (status < 0) {
        links.linkErrorText = CutToCapacity(SerialErrorText(status), kLinkErrorTextCapacity);
        return;
    }
    SetComTime(links.serial, port, kSerialReadTimeout);
    FlushInQ(links.serial, port);
    FlushOutQ(links.serial, port);
    SetCTSMode(links.serial, port, 0);
}
