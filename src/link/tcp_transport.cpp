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

void Disconnect(SlotLink& link)
{
    if (link.connected > 0) {
        DisconnectFromTCPServer(link.tcpHandle);
        link.connected = 0;
    }
}

class TcpTransport final : public SlotTransport {
public:
    void open() override { OpenTcpLink(); }

    void discardInput(int slot) override { ResetReceiveCount(slot); }

    // A slot whose conversation has ended sends nothing.
    int write(int slot, const std::uint8_t* bytes, int count) override
    {
        const SlotLink& link = SlotOf(slot);
        if (link.connected != 1)
            return kTcpNoConnectionEstablished;
        return ClientTCPWrite(link.tcpHandle, bytes, count, kTcpTimeoutMs);
    }

    // The data-ready callback keeps the count; bytes that did not fit when it
    // came (the buffer was full) are taken once the next step needs them, so
    // that a round of events need not wait for another wake-up.
    void refreshCount(int slot, int needed) override
    {
        if (SlotOf(slot).receiveCount < needed)
            TakeWaitingBytes(slot);
    }

    bool bytesBeyondCount(int slot) const override
    {
        const SlotLink& link = SlotOf(slot);
        return link.connected == 1 && ClientTCPBytesWaiting(link.tcpHandle) > 0;
    }

    int countForPayload(int length) const override { return kFrameHeaderSize + length; }

    int takeHeader(int /*slot*/) override { return 0; }
    int takePayload(int /*slot*/, int /*length*/, bool /*streamFrame*/) override { return 0; }

    void afterFrame(int slot, int length, bool /*accepted*/) override
    {
        ConsumeFrame(slot, kFrameHeaderSize + length);
    }

    // The bytes up to the next sync byte are dropped, so a frame start that is
    // already buffered behind the bad one is found by the next step.
    void afterBadHeader(int slot, bool /*streaming*/) override
    {
        const SlotLink& link = SlotOf(slot);
        const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
        const auto begin = link.receiveBuffer.begin();
        const auto next = std::find(begin + std::min(count, 1), begin + count, kFrameSync);
        ConsumeFrame(slot, static_cast<int>(next - begin));
    }

    // The start reply's frame is taken off, keeping the first streamed bytes
    // that may have come with it; otherwise the count starts at 0.
    void afterStreamStart(int slot, bool answered) override
    {
        if (answered)
            ConsumeFrame(slot, kFrameHeaderSize + SlotOf(slot).replyHeader.payloadLength);
        else
            ResetReceiveCount(slot);
    }

    bool yieldsAfterBroadcast() const override { return false; }
};

} // namespace

SlotTransport& TcpTransportInstance()
{
    static TcpTransport transport;
    return transport;
}

void OpenTcpLink()
{
    const int s = IsLinkSlot(Links().currentSlot) ? Links().currentSlot : 0;
    if (s == 0) {
        for (SlotLink& link : Links().slot)
            Disconnect(link);
    } else {
        Disconnect(SlotOf(s));
    }

    SlotLink& link = SlotOf(s);
    ShowBusy(1);
    const int status = ConnectToTCPServer(link.tcpHandle, link.portNumber, link.ipAddress,
                                          SlotTcpCallback(s), nullptr, kTcpTimeoutMs);
    if (status == 0)
        SetTCPDisconnectMode(link.tcpHandle, TCP_DISCONNECT_AUTO);
    ShowBusy(0);

    Links().lastLinkStatus = status;
    if (status < 0) {
        Links().linkErrorText = CutToCapacity(TcpErrorText(status), kLinkErrorTextCapacity);
        link.connected = 0;
        link.active = 0;
        return;
    }
    link.connected = 1;
    // Bytes that came with the connect were left waiting while the slot was
    // not yet connected.
    ResumeTCPDataReady(link.tcpHandle);
}

void DisconnectSlot(int slot)
{
    Disconnect(SlotOf(slot));
}
