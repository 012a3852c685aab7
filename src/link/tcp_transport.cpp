// The TCP link of a slot: a conversation with the sensor's server whose
// data-ready callback stores arriving bytes in the receive buffer. The
// receive count is the bytes stored, header included. A frame is taken off
// the front of the buffer (ConsumeFrame), so bytes that arrived behind it,
// the start of the next streamed frame, stay for the next step.
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "core/text/texts.h"
#include "link/link_errors.h"
#include "link/link_state.h"
#include "link/ports/tcp_client.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <algorithm>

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

    void discardInput(LinkState& links, int slot) const override { ResetReceiveCount(links, slot); }

    // A slot whose conversation has ended sends nothing.
    int write(LinkState& links, int slot, const std::uint8_t* bytes, int count) const override
    {
        const SlotLink& link = SlotOf(links, slot);
        if (link.connected != 1)
            return kTcpNoConnectionEstablished;
        return ClientTCPWrite(links.tcp, link.tcpHandle, bytes, count, kTcpTimeoutMs);
    }

    // The data-ready callback keeps the count; bytes that did not fit when it
    // came (the buffer was full) are taken once the next step needs them, so
    // that a round of events need not wait for another wake-up.
    void refreshCount(LinkState& links, int slot, int needed) const override
    {
        if (SlotOf(links, slot).receiveCount < needed)
            TakeWaitingBytes(links, slot);
    }

    bool bytesBeyondCount(LinkState& links, int slot) const override
    {
        const SlotLink& link = SlotOf(links, slot);
        return link.connected == 1 && ClientTCPBytesWaiting(links.tcp, link.tcpHandle) > 0;
    }

    int countForPayload(int length) const override { return kFrameHeaderSize + length; }

    int takeHeader(LinkState& /*links*/, int /*slot*/) const override { return 0; }
    int takePayload(LinkState& /*links*/, int /*slot*/, int /*length*/,
                    bool /*streamFrame*/) const override
    {
        return 0;
    }

    void afterFrame(LinkState& links, int slot, int length, bool /*accepted*/) const override
    {
        ConsumeFrame(links, slot, kFrameHeaderSize + length);
    }

    // The bytes up to the next sync byte are dropped, so a frame start that is
    // already buffered behind the bad one is found by the next step.
    void afterBadHeader(LinkState& links, int slot, bool /*streaming*/) const override
    {
        const SlotLink& link = SlotOf(links, slot);
        const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
        const auto begin = link.receiveBuffer.begin();
        const auto next = std::find(begin + std::min(count, 1), begin + count, kFrameSync);
        ConsumeFrame(links, slot, static_cast<int>(next - begin));
    }

    // The start reply's frame is taken off, keeping the first streamed bytes
    // that may have come with it; otherwise the count starts at 0.
    void afterStreamStart(LinkState& links, int slot, bool answered) const override
    {
        if (answered)
            ConsumeFrame(links, slot,
                         kFrameHeaderSize + SlotOf(links, slot).replyHeader.payloadLength);
        else
            ResetReceiveCount(links, slot);
    }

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
