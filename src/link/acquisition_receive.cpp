// The receive steps of the acquisition cycle. They never wait: a serial port
// is read only when its input queue already holds the bytes needed, and a TCP
// slot only looks at what its data-ready callback stored.
//
// Over TCP a frame is taken off the front of the receive buffer (ConsumeFrame),
// so bytes that arrived behind it, the start of the next streamed frame, stay
// for the next step. Over RS-232 a stream flushes the input queue after every
// frame and after a bad header.
#include "link/acquisition.h"
#include "link/acquisition_display.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/platform/serial_port.h"
#include "link/transport.h"
#include "recording/output_file.h"
#include "recording/run_record.h"
#include "recording/run_state.h"

#include <algorithm>
#include <span>

namespace {

bool Streaming()
{
    return TheRunState().recordMode == kRecordModeStream;
}

int PayloadLength(const SlotLink& link)
{
    return std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
}

// Drops what a bad header leaves in the slot. RS-232: the buffer is emptied
// (and in a stream the input queue flushed), so the next read starts with
// fresh bytes. TCP: the bytes up to the next sync byte are dropped, so a frame
// start that is already buffered behind the bad one is found by the next step.
void DiscardBadHeader(int slot)
{
    SlotLink& link = SlotOf(slot);
    if (link.protocol == kProtocolTcp) {
        const int count = std::clamp(link.receiveCount, 0, kReceiveBufferSize);
        const auto begin = link.receiveBuffer.begin();
        const auto next = std::find(begin + std::min(count, 1), begin + count, kFrameSync);
        ConsumeFrame(slot, static_cast<int>(next - begin));
        return;
    }
    if (link.protocol == kProtocolRs232 && Streaming())
        FlushInQ(link.comPort);
    link.receiveBuffer.fill(0);
    link.receiveCount = 0;
}

// Takes the frame whose payload was just read (accepted or not) off the slot.
void FinishFrame(int slot, bool accepted)
{
    SlotLink& link = SlotOf(slot);
    if (link.protocol == kProtocolTcp) {
        ConsumeFrame(slot, kFrameHeaderSize + PayloadLength(link));
    } else if (!accepted) {
        link.receiveBuffer.fill(0);
        link.receiveCount = 0;
    }
}

void TakeAcceptedReply(int slot)
{
    DecodePayloadWords(slot);
    auto& values = CurrentValues();
    std::copy_n(DecodedWords().begin(), values.size(), values.begin());
    ShowValues(slot);
    AppendOutputRow(TheRunRecord().outputFilePath[static_cast<std::size_t>(slot)]);
    HideSlotFailure(slot);
}

} // namespace

void ReceiveHeader(int slot)
{
    if (slot < 1 || !IsLinkSlot(slot))
        return;
    SlotLink& link = SlotOf(slot);
    ExchangeState& ex = TheExchangeState();
    ex.portErrorStatus = 0;
    link.headerReceived = 0;

    if (link.protocol == kProtocolRs232) {
        link.receiveCount = GetInQLen(link.comPort);
        if (link.receiveCount >= kFrameHeaderSize) {
            link.headerReceived = 1;
            ex.portErrorStatus = GetComStat(link.comPort);
            ComRd(link.comPort, std::span(link.receiveBuffer).first(kFrameHeaderSize),
                  kFrameHeaderSize);
        }
    } else if (link.protocol == kProtocolTcp) {
        if (link.receiveCount >= kFrameHeaderSize)
            link.headerReceived = 1;
    }

    if (link.headerReceived == 1) {
        Links().currentSlot = slot;
        if (TakeReplyHeader(slot) != 1) {
            ex.portErrorStatus = 1;
            DiscardBadHeader(slot);
            link.headerReceived = 0;
        }
    }
    if (link.headerReceived == 1 && ex.portErrorStatus <= 0)
        return;
    // Nothing complete yet, a bad header or a serial error. A good header read
    // with a serial error keeps its flag: the payload step still runs.
    if (!Streaming())
        ShowSlotFailure(slot);
}

void ReceivePayload(int slot)
{
    if (slot < 1 || !IsLinkSlot(slot))
        return;
    SlotLink& link = SlotOf(slot);
    ExchangeState& ex = TheExchangeState();
    const int length = PayloadLength(link);
    ex.portErrorStatus = 0;
    bool accepted = false;
    link.payloadReceived = 0;

    if (link.protocol == kProtocolRs232) {
        link.receiveCount = GetInQLen(link.comPort);
        if (link.receiveCount >= length) {
            link.payloadReceived = 1;
            ex.portErrorStatus = GetComStat(link.comPort);
            ComRd(link.comPort, std::span(link.receiveBuffer).subspan(kFrameHeaderSize), length);
            if (Streaming())
                FlushInQ(link.comPort); // whatever followed the frame
        }
    } else if (link.protocol == kProtocolTcp) {
        if (link.receiveCount >= kFrameHeaderSize + length)
            link.payloadReceived = 1;
    }

    if (link.payloadReceived == 1) {
        // An empty payload is complete with its header; its checksum is not examined.
        if (length == 0 || TakeReplyPayload(slot) == 1)
            accepted = true;
        else
            ex.portErrorStatus = 1;
    }
    if (accepted && ex.portErrorStatus == 0)
        TakeAcceptedReply(slot);
    else if (!Streaming())
        ShowSlotFailure(slot);
    if (link.payloadReceived == 1)
        FinishFrame(slot, accepted);
}
