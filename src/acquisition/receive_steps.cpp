// The receive steps of the acquisition cycle. They never wait: a slot is read
// only when its transport already holds the bytes needed (a serial port's
// input queue, a TCP slot's receive buffer). What each link does with the
// bytes around a frame is its transport's policy (link/slot_transport.h).
#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/slot_transport.h"

#include <algorithm>

namespace {

bool Streaming(const AcquisitionSession& session)
{
    return session.run().recordMode == kRecordModeStream;
}

int PayloadLength(const SlotLink& link)
{
    return std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
}

// A polling pass shows a slot without a good reply as failed; a stream waits
// for its next frame instead.
void ReportMissedReply(AcquisitionSession& session, int slot)
{
    if (!Streaming(session))
        session.sinks().publishLinkEvent(slot, LinkEventKind::ReplyMissed);
}

// Decodes the accepted reply, counts it and hands it to the sinks.
void TakeAcceptedReply(AcquisitionSession& session, int slot)
{
    DecodePayloadWords(session, slot);
    auto& values = session.currentValues();
    std::copy_n(session.decodedWords().begin(), values.size(), values.begin());
    SlotLink& link = session.slot(slot);
    link.sampleCount += 1.0;
    Reading reading;
    reading.slot = slot;
    reading.values = values;
    reading.time = session.clock().now();
    reading.sequence = static_cast<std::uint64_t>(link.sampleCount);
    session.sinks().publishReading(reading);
}

} // namespace

void ReceiveHeader(AcquisitionSession& session, int slot)
{
    LinkState& links = session.links();
    if (slot < 1 || !IsLinkSlot(slot))
        return;
    SlotLink& link = SlotOf(links, slot);
    ExchangeState& ex = links.exchange;
    ex.portErrorStatus = 0;
    link.headerReceived = 0;

    const SlotTransport* transport = TransportOf(links, slot);
    if (transport != nullptr) {
        transport->refreshCount(links, slot, kFrameHeaderSize);
        if (link.receiveCount >= kFrameHeaderSize) {
            link.headerReceived = 1;
            ex.portErrorStatus = transport->takeHeader(links, slot);
        }
    }

    if (link.headerReceived == 1) {
        links.currentSlot = slot;
        if (TakeReplyHeader(links, slot) != 1) {
            ex.portErrorStatus = 1;
            transport->afterBadHeader(links, slot, Streaming(session));
            link.headerReceived = 0;
            session.sinks().publishLinkEvent(slot, LinkEventKind::BadHeader);
        }
    }
    if (link.headerReceived == 1 && ex.portErrorStatus <= 0)
        return;
    // Nothing complete yet, a bad header or a serial error. A good header read
    // with a serial error keeps its flag: the payload step still runs.
    ReportMissedReply(session, slot);
}

void ReceivePayload(AcquisitionSession& session, int slot)
{
    LinkState& links = session.links();
    if (slot < 1 || !IsLinkSlot(slot))
        return;
    SlotLink& link = SlotOf(links, slot);
    ExchangeState& ex = links.exchange;
    const int length = PayloadLength(link);
    ex.portErrorStatus = 0;
    bool accepted = false;
    link.payloadReceived = 0;

    const SlotTransport* transport = TransportOf(links, slot);
    if (transport != nullptr) {
        const int needed = transport->countForPayload(length);
        transport->refreshCount(links, slot, needed);
        if (link.receiveCount >= needed) {
            link.payloadReceived = 1;
            ex.portErrorStatus = transport->takePayload(links, slot, length, Streaming(session));
        }
    }

    if (link.payloadReceived == 1) {
        // An empty payload is complete with its header; its checksum is not examined.
        if (length == 0 || TakeReplyPayload(links, slot) == 1) {
            accepted = true;
        } else {
            ex.portErrorStatus = 1;
            session.sinks().publishLinkEvent(slot, LinkEventKind::BadPayload);
        }
    }
    if (accepted && ex.portErrorStatus == 0)
        TakeAcceptedReply(session, slot);
    else
        ReportMissedReply(session, slot);
    if (link.payloadReceived == 1)
        transport->afterFrame(links, slot, length, accepted);
}
