// The TCP link of a slot: a conversation with the sensor's server whose
// data-ready callback pushes arriving bytes into the slot's assembler
// (tcp_slot_callbacks.cpp). The assembler holds a step's header with it, and
// the bytes that arrived behind a frame it took, the start of the next
// streamed frame, stay there for the next step.
#include "core/runtime/runtime.h"
#include "core/text/texts.h"
#include "link/link_errors.h"
#include "link/link_state.h"
#include "link/ports/tcp_client.h"
#include "link/slot_transport.h"
#include "link/transport.h"

namespace {

void Disconnect(LinkState& links, SlotLink& link)
{
    if (link.connected > 0) {
        DisconnectFromTCPServer(links.tcp, link.tcpHandle);
        link.connected = 0;
    }
}

class TcpTransport final : public SlotTransport {
public:
    void open(LinkState& links) const override { OpenTcpLink(links); }

    void discardInput(LinkState& links, int slot) const override { madeRoom(links, slot); }

    void madeRoom(LinkState& links, int slot) const override
    {
        const SlotLink& link = SlotOf(links, slot);
        if (link.connected == 1)
            ResumeTCPDataReady(links.tcp, link.tcpHandle);
    }

    // A slot whose conversation has ended sends nothing.
    int write(LinkState& links, int slot, const std::uint8_t* bytes, int count) const override
    {
        const SlotLink& link = SlotOf(links, slot);
        if (link.connected != 1)
            return kTcpNoConnectionEstablished;
        return ClientTCPWrite(links.tcp, link.tcpHandle, bytes, count, kTcpTimeoutMs);
    }

    // The data-ready callback keeps the assembler filled; bytes that found no
    // room when they came are taken once the next step needs them, so that a
    // round of events need not wait for another wake-up. A step whose bytes
    // are held leaves the rest waiting on the conversation: fewer bytes to
    // move when the frame is taken off.
    bool stepReady(LinkState& links, int slot) const override
    {
        const FrameAssembler& frames = SlotOf(links, slot).frames;
        if (frames.needed() > 0)
            TakeWaitingTcpBytes(links, slot);
        return frames.needed() == 0;
    }

    int bringStep(LinkState& /*links*/, int /*slot*/) const override { return 0; }

    bool bytesWaiting(LinkState& links, int slot) const override
    {
        const SlotLink& link = SlotOf(links, slot);
        return link.connected == 1 && ClientTCPBytesWaiting(links.tcp, link.tcpHandle) > 0;
    }

    FrameLink frameLink() const override { return FrameLink::Tcp; }

    bool yieldsAfterBroadcast() const override { return false; }
};

} // namespace

const SlotTransport& TcpTransportInstance()
{
    static const TcpTransport transport;
    return transport;
}

void OpenTcpLink(LinkState& links)
{
    const int s = IsLinkSlot(links.currentSlot) ? links.currentSlot : 0;
    if (s == 0) {
        for (SlotLink& link : links.slot)
            Disconnect(links, link);
    } else {
        Disconnect(links, SlotOf(links, s));
    }

    SlotLink& link = SlotOf(links, s);
    links.showBusy(1);
    const int status =
        ConnectToTCPServer(links.tcp, link.tcpHandle, link.portNumber, link.ipAddress,
                           SlotTcpCallback(s), &links, kTcpTimeoutMs);
    if (status == 0)
        SetTCPDisconnectMode(links.tcp, link.tcpHandle, TCP_DISCONNECT_AUTO);
    links.showBusy(0);

    links.lastLinkStatus = status;
    if (status < 0) {
        links.linkErrorText = CutToCapacity(TcpErrorText(status), kLinkErrorTextCapacity);
        link.connected = 0;
        link.active = 0;
        return;
    }
    link.connected = 1;
    // Bytes that came with the connect were left waiting while the slot was
    // not yet connected.
    ResumeTCPDataReady(links.tcp, link.tcpHandle);
}

void DisconnectSlot(LinkState& links, int slot)
{
    Disconnect(links, SlotOf(links, slot));
}
