// The receive steps of the acquisition cycle. They never wait: a slot's step
// runs only when its bytes have arrived (a serial port's input queue, a TCP
// slot's assembler). The slot's frame assembler takes the header or the
// payload off; what each link drops around a refused frame is its policy
// (link/frame_assembler.h).
#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "link/exchange.h"
#include "link/frame_assembler.h"
#include "link/link_state.h"
#include "link/slot_transport.h"

#include <algorithm>
#include <span>

namespace {

bool Streaming(const AcquisitionSession& session)
{
    return session.run().recordMode == kRecordModeStream;
}

FramePolicy PolicyOf(const AcquisitionSession& session, const SlotTransport& transport)
{
    return {transport.frameLink(), Streaming(session) ? FrameCycle::Stream : FrameCycle::Poll};
}

// A polling pass shows a slot without a good reply as failed; a stream waits
// for its next frame instead.
void ReportMissedReply(AcquisitionSession& session, int slot)
{
    if (!Streaming(session))
        session.sinks().publishLinkEvent(slot, LinkEventKind::ReplyMissed);
}

// Decodes the accepted reply, counts it and hands it to the sinks.
void TakeAcceptedReply(AcquisitionSession& session, int slot, std::span<const std::uint8_t> payload)
{
    DecodePayloadWords(session, payload);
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
    FrameAssembler& frames = SlotOf(links, slot).frames;
    ExchangeState& ex = links.exchange;
    ex.portErrorStatus = 0;
    bool headerTaken = false;

    const SlotTransport* transport = TransportOf(links, slot);
    if (transport != nullptr && !frames.awaitingPayload() && transport->stepReady(links, slot)) {
        ex.portErrorStatus = transport->bringStep(links, slot);
        links.currentSlot = slot;
        frames.setPolicy(PolicyOf(session, *transport));
        const FrameStep step = frames.next();
        if (step.kind == FrameStepKind::HeaderAccepted) {
            headerTaken = true;
        } else if (const auto event = LinkEventOf(step.kind)) {
            ex.portErrorStatus = 1;
            session.sinks().publishLinkEvent(slot, *event);
        }
    }
    if (headerTaken && ex.portErrorStatus <= 0)
        return;
    // Nothing complete yet, a bad header or a serial error. A good header read
    // with a serial error is kept: the payload step still runs.
    ReportMissedReply(session, slot);
}

void ReceivePayload(AcquisitionSession& session, int slot)
{
    LinkState& links = session.links();
    if (slot < 1 || !IsLinkSlot(slot))
        return;
    FrameAssembler& frames = SlotOf(links, slot).frames;
    ExchangeState& ex = links.exchange;
    ex.portErrorStatus = 0;

    const SlotTransport* transport = TransportOf(links, slot);
    if (transport != nullptr && frames.awaitingPayload() && transport->stepReady(links, slot)) {
        ex.portErrorStatus = transport->bringStep(links, slot);
        frames.setPolicy(PolicyOf(session, *transport));
        // An empty payload is complete with its header; its checksum is not examined.
        const FrameStep step = frames.next();
        if (step.kind == FrameStepKind::FrameAccepted) {
            if (ex.portErrorStatus == 0) {
                TakeAcceptedReply(session, slot, step.payload());
                return;
            }
        } else if (const auto event = LinkEventOf(step.kind)) {
            ex.portErrorStatus = 1;
            session.sinks().publishLinkEvent(slot, *event);
        }
    }
    ReportMissedReply(session, slot);
}
