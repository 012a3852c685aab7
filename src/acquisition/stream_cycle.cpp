// The stream cycle of record mode 2: the stream is started once, then every
// pass takes the frames that have arrived, slot by slot, each slot either
// waiting for a header or for the payload that its header announced.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/frame/frame.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <algorithm>

namespace {

constexpr const char* kConnectionFailureText = "CONNECTION FAILURE";

// True when a slot whose transport holds frames (TCP) already holds the bytes
// for its next step: the pass then goes on without waiting for events. Each
// such pass takes a frame or bytes off a buffer that only events refill, or
// leaves the slot waiting for more, so events are held off for a few passes
// at most.
bool FrameAlreadyBuffered()
{
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotLink& link = SlotOf(s);
        const SlotTransport* transport = TransportOf(s);
        if (link.active != 1 || transport == nullptr || !transport->holdsFrames())
            continue;
        if (link.payloadReceived == 1 && link.receiveCount >= kFrameHeaderSize)
            return true;
        const int needed = transport->countForPayload(
            std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize));
        if (link.payloadReceived != 1 && link.headerReceived == 1 && link.receiveCount >= needed)
            return true;
    }
    return false;
}

} // namespace

void StartStream()
{
    BuildRequest(kCommandStream, 0, 1, 0);
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotLink& link = SlotOf(s);
        if (link.active != 1)
            continue;
        Links().currentSlot = s;
        const bool answered = ExchangeRequest(kRequestHeaderBytes) == 1;
        if (!answered) {
            PublishLinkEvent(s, LinkEventKind::StreamNotStarted, kConnectionFailureText);
            link.active = 0;
        }
        if (SlotTransport* transport = TransportOf(s))
            transport->afterStreamStart(s, answered);
        else
            link.receiveCount = 0;
        link.payloadReceived = 1; // the first pass looks for a header
    }
}

void RunStreamCycle()
{
    RunState& run = TheRunState();
    run.cycleCounter = 0;
    run.runFlag = 1;
    StartSinks();
    StartStream();
    while (run.runFlag == 1) {
        for (int s = 1; s < kLinkSlots; ++s) {
            const SlotLink& link = SlotOf(s);
            if (link.active == 1 && link.payloadReceived == 1)
                ReceiveHeader(s);
        }
        for (int s = 1; s < kLinkSlots; ++s) {
            const SlotLink& link = SlotOf(s);
            if (link.active == 1 && link.headerReceived == 1)
                ReceivePayload(s);
        }
        CatchUpSinks(false);
        while (run.pauseFlag == 1) {
            ProcessSystemEvents();
            CatchUpSinks(false);
            if (run.runFlag != 1)
                break;
        }
        if (!FrameAlreadyBuffered())
            ProcessSystemEvents();
    }
    CatchUpSinks(true);
}
