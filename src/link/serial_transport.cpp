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
void ReadBytes(SlotLink& link, std::span<std::uint8_t> dest, int count)
{
    count = std::clamp(count, 0, static_cast<int>(dest.size()));
    const int carried = CarryCount(link);
    const int fromCarry = std::min(carried, count);
    const auto carry = link.serialCarry.begin();
    std::copy(carry, carry + fromCarry, dest.begin());
    std::copy(carry + fromCarry, carry + carried, carry);
    link.serialCarryCount = carried - fromCarry;
    if (count > fromCarry)
        ComRd(link.comPort, dest.subspan(static_cast<std::size_t>(fromCarry)), count - fromCarry);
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
    void open() override { OpenSerialLink(); }

    void discardInput(int slot) override
    {
        SlotLink& link = SlotOf(slot);
        link.serialCarryCount = 0;
        FlushInQ(link.comPort);
        FlushOutQ(link.comPort);
    }

    int write(int slot, const std::uint8_t* bytes, int count) override
    {
        return ComWrt(SlotOf(slot).comPort, bytes, count);
    }

    // The input queue's length costs one call: the count is always whole.
    void refreshCount(int slot, int /*needed*/) override
    {
        SlotLink& link = SlotOf(slot);
        link.receiveCount = CarryCount(link) + std::max(GetInQLen(link.comPort), 0);
    }

    // The count is the input queue's length: nothing lies beyond it.
    bool bytesBeyondCount(int /*slot*/) const override { return false; }

    int countForPayload(int length) const override { return length; }

    int takeHeader(int slot) override
    {
        SlotLink& link = SlotOf(slot);
        const int status = GetComStat(link.comPort);
        ReadBytes(link, std::span(link.receiveBuffer).first(kFrameHeaderSize), kFrameHeaderSize);
        return status;
    }

    // Whatever follows the payload stays queued: in a stream, the next frames.
    int takePayload(int slot, int length, bool /*streamFrame*/) override
    {
        SlotLink& link = SlotOf(slot);
        const int status = GetComStat(link.comPort);
        ReadBytes(link, std::span(link.receiveBuffer).subspan(kFrameHeaderSize), length);
        return status;
    }

    void afterFrame(int slot, int /*length*/, bool accepted) override
    {
        if (!accepted)
            ClearReceiveBuffer(SlotOf(slot));
    }

    // The buffer is emptied; in a stream the bytes up to the next sync byte
    // are dropped, so a frame that starts inside the refused header, or right
    // behind it, is found by the next step.
    void afterBadHeader(int slot, bool streaming) override
    {
        SlotLink& link = SlotOf(slot);
        if (streaming)
            CarryFromNextSync(link);
        ClearReceiveBuffer(link);
    }

    void afterStreamStart(int slot, bool /*answered*/) override { SlotOf(slot).receiveCount = 0; }

    bool yieldsAfterBroadcast() const override { return true; }
};

} // namespace

SlotTransport& SerialTransportInstance()
{
    static SerialTransport transport;
    return transport;
}

long BaudRateForIndex(int index)
{
    if (index >= 0 && index < static_cast<int>(std::size(kBaudRates)))
        return kBaudRates[index];
    return 115200;
}

void OpenSerialLink()
{
    SlotLink& link = SlotOf(Links().currentSlot);
    const int port = link.comPort;
    CloseCom(port);
    link.serialCarryCount = 0;
    const int status = OpenComConfig(port, "", BaudRateForIndex(link.baudRateIndex), 0, 8, 1,
                                     kSerialQueueSize, kSerialQueueSize);
    Links().lastLinkStatus = status;
    if (status < 0) {
        Links().linkErrorText = CutToCapacity(SerialErrorText(status), kLinkErrorTextCapacity);
        return;
    }
    SetComTime(port, kSerialReadTimeout);
    FlushInQ(port);
    FlushOutQ(port);
    SetCTSMode(port, 0);
}
