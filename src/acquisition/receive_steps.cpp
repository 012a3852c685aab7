// The receive steps of the acquisition cycle. They never wait: a slot is read
// only when its transport already holds the bytes needed (a serial port's
// input queue, a TCP slot's receive buffer). What each link does with the
// bytes around a frame is its transport's policy (link/slot_transport.h).
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/readings/reading_sinks.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/slot_transport.h"

#include <algorithm>

namespace {

bool Streaming()
{
    return TheRunState().recordMode == kRecordModeStream;
}

int PayloadLength(const SlotLink& link)
{
    return std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
}

// A polling pass shows a slot without a good reply as failed; a stream waits
// for its next frame instead.
void ReportMissedReply(int slot)
{
    if (!Streaming())
        PublishLinkEvent(slot, LinkEventKind::ReplyMissed);
}

// Decodes the accepted reply, counts it and hands it to the sinks.
void TakeAcceptedReply(int slot)
{
    DecodePayloadWords(slot);
    auto& values = CurrentValues();
    std::copy_n(DecodedWords().begin(), values.size(), values.begin());
    SlotLink& link = SlotOf(slot);
    link.sampleCount += 1.0;
    Reading reading;
    reading.slot = slot;
    reading.values = values;
    reading.time = std::chrono::system_clock::now();
    reading.sequence = static_cast<std::uint64_t>(link.sampleCount);
    PublishReading(reading);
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

    SlotTransport* transport = TransportOf(slot);
    if (transport != nullptr) {
        transport->refreshCount(slot, kFrameHeaderSize);
        if (link.receiveCount >= kFrameHeaderSize) {
            link.headerReceived = 1;
            ex.portErrorStatus = transport->takeHeader(slot);
        }
    }

    if (link.headerReceived == 1) {
        Links().currentSlot = slot;
        if (TakeReplyHeader(slot) != 1) {
            ex.portErrorStatus = 1;
            transport->afterBadHeader(slot, Streaming());
            link.headerReceived = 0;
            PublishLinkEvent(slot, LinkEventKind::BadHeader);
        }
    }
    if (link.headerReceived == 1 && ex.portErrorStatus <= 0)
        return;
    // Nothing complete yet, a bad header or a serial error. A good header read
    // with a serial error keeps its flag: the payload step still runs.
    ReportMissedReply(slot);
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

    SlotTransport* transport = TransportOf(slot);
    if (transport != nullptr) {
        const int needed = transport->countForPayload(length);
        transport->refreshCount(slot, needed);
        if (link.receiveCount >= needed) {
            link.payloadReceived = 1;
            ex.portErrorStatus = transport->takePayload(slot, length, Streaming());
        }
    }

    if (link.payloadReceived == 1) {
        // An empty payload is complete with its header; its checksum is not examined.
        if (length == 0 || TakeReplyPayload(slot) == 1) {
            accepted = true;
        } else {
            ex.portErrorStatus = 1;
            PublishLinkEvent(slot, LinkEventKind::BadPayload);
        }
    }
    if (accepted && ex.portErrorStatus == 0)
        TakeAcceptedReply(slot);
    else
        ReportMissedReply(slot);
    if (link.payloadReceived == 1)
        transport->afterFrame(slot, length, accepted);
}
