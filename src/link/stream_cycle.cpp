// The stream cycle of record mode 2: the stream is started once, then every
// pass takes the frames that have arrived, slot by slot, each slot either
// waiting for a header or for the payload that its header announced.
#include "link/acquisition.h"
#include "link/acquisition_display.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "recording/run_state.h"
#include "shell/platform/ui_platform.h"

#include <algorithm>

namespace {

constexpr const char* kConnectionFailureText = "CONNECTION FAILURE";

// True when a TCP slot already holds the bytes for its next step: the pass
// then goes on without waiting for events. Each such pass takes a frame or
// bytes off a buffer that only events refill, or leaves the slot waiting for
// more, so events are held off for a few passes at most.
bool FrameAlreadyBuffered()
{
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotLink& link = SlotOf(s);
        if (link.active != 1 || link.protocol != kProtocolTcp)
            continue;
        if (link.payloadReceived == 1 && link.receiveCount >= kFrameHeaderSize)
            return true;
        const int needed =
            kFrameHeaderSize + std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
        if (link.payloadReceived != 1 && link.headerReceived == 1 && link.receiveCount >= needed)
            return true;
    }
    return false;
}

// After the start reply: its frame is taken off a TCP slot, keeping the first
// streamed bytes that may have come with it; otherwise the count starts at 0.
void ClearAfterStart(int slot, bool answered)
{
    SlotLink& link = SlotOf(slot);
    if (link.protocol == kProtocolTcp) {
        if (answered)
            ConsumeFrame(slot, kFrameHeaderSize + link.replyHeader.payloadLength);
        else
            ResetReceiveCount(slot);
    } else {
        link.receiveCount = 0;
    }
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
            ShowSlotStatus(s, kConnectionFailureText);
            ShowSlotFailure(s);
            link.active = 0;
        }
        ClearAfterStart(s, answered);
        link.payloadReceived = 1; // the first pass looks for a header
    }
}

void RunStreamCycle()
{
    RunState& run = TheRunState();
    run.cycleCounter = 0;
    run.runFlag = 1;
    ResetShownValues();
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
        ShowPendingValues(false);
        while (run.pauseFlag == 1) {
            ProcessSystemEvents();
            ShowPendingValues(false);
            if (run.runFlag != 1)
                break;
        }
        if (!FrameAlreadyBuffered())
            ProcessSystemEvents();
    }
    ShowPendingValues(true);
}
