// The RS-232 link of a slot: the slot's COM port, read on demand. The receive
// count is the port's input-queue length; header and payload are read from
// the port into the receive buffer when the queue holds them. A stream
// flushes the input queue after every frame and after a bad header.
#include "core/frame/frame.h"
#include "core/text/texts.h"
#include "link/link_errors.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <span>

namespace {

constexpr long kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

void ClearReceiveBuffer(SlotLink& link)
{
    link.receiveBuffer.fill(0);
    link.receiveCount = 0;
}

class SerialTransport final : public SlotTransport {
public:
    void open() override { OpenSerialLink(); }

    void discardInput(int slot) override
    {
        const int port = SlotOf(slot).comPort;
        FlushInQ(port);
        FlushOutQ(port);
    }

    int write(int slot, const std::uint8_t* bytes, int count) override
    {
        return ComWrt(SlotOf(slot).comPort, bytes, count);
    }

    void refreshCount(int slot) override
    {
        SlotLink& link = SlotOf(slot);
        link.receiveCount = GetInQLen(link.comPort);
    }

    int countForPayload(int length) const override { return length; }

    int takeHeader(int slot) override
    {
        SlotLink& link = SlotOf(slot);
        const int status = GetComStat(link.comPort);
        ComRd(link.comPort, std::span(link.receiveBuffer).first(kFrameHeaderSize),
              kFrameHeaderSize);
        return status;
    }

    int takePayload(int slot, int length, bool streamFrame) override
    {
        SlotLink& link = SlotOf(slot);
        const int status = GetComStat(link.comPort);
        ComRd(link.comPort, std::span(link.receiveBuffer).subspan(kFrameHeaderSize), length);
        if (streamFrame)
            FlushInQ(link.comPort); // whatever followed the frame
        return status;
    }

    void afterFrame(int slot, int /*length*/, bool accepted) override
    {
        if (!accepted)
            ClearReceiveBuffer(SlotOf(slot));
    }

    // The buffer is emptied (and in a stream the input queue flushed), so the
    // next read starts with fresh bytes.
    void afterBadHeader(int slot, bool streaming) override
    {
        SlotLink& link = SlotOf(slot);
        if (streaming)
            FlushInQ(link.comPort);
        ClearReceiveBuffer(link);
    }

    void afterStreamStart(int slot, bool /*answered*/) override { SlotOf(slot).receiveCount = 0; }

    bool holdsFrames() const override { return false; }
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
