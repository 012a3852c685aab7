// The RS-232 link of a slot: the slot's COM port, read on demand. A step can
// run once the port's input queue holds the bytes the slot's assembler still
// needs; exactly those are read, so the frames behind stay queued for the
// next steps. The start of a frame found inside a refused stream header is
// held by the assembler and comes before the queue.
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

class SerialTransport final : public SlotTransport {
public:
    void open(LinkState& links) const override { OpenSerialLink(links); }

    void discardInput(LinkState& links, int slot) const override
    {
        const int port = SlotOf(links, slot).comPort;
        FlushInQ(links.serial, port);
        FlushOutQ(links.serial, port);
    }

    // The input queue is read on demand: nothing waits to be let in.
    void madeRoom(LinkState& /*links*/, int /*slot*/) const override {}

    int write(LinkState& links, int slot, const std::uint8_t* bytes, int count) const override
    {
        return ComWrt(links.serial, SlotOf(links, slot).comPort, bytes, count);
    }

    // The input queue's length costs one call, made for every step: it also
    // takes in what the device holds and notices a device that went away.
    bool stepReady(LinkState& links, int slot) const override
    {
        SlotLink& link = SlotOf(links, slot);
        const int queued = GetInQLen(links.serial, link.comPort);
        return link.frames.needed() <= std::max(queued, 0);
    }

    // The error bits are read before the bytes, as the step sees them.
    int bringStep(LinkState& links, int slot) const override
    {
        SlotLink& link = SlotOf(links, slot);
        const int status = GetComStat(links.serial, link.comPort);
        const int needed = link.frames.needed();
        if (needed > 0)
            link.frames.commit(ComRd(links.serial, link.comPort, link.frames.space(), needed));
        return status;
    }

    // Whatever has arrived is in the input queue, which the steps count.
    bool bytesWaiting(LinkState& /*links*/, int /*slot*/) const override { return false; }

    FrameLink frameLink() const override { return FrameLink::Serial; }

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
    link.frames.reset();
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
