// The stream cycle of record mode 2: the stream is started once, then every
// pass takes the frames that have arrived, slot by slot, each slot either
// waiting for a header or for the payload that its header announced.
#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/slot_transport.h"
#include "link/transport.h"

namespace {

constexpr const char* kConnectionFailureText = "CONNECTION FAILURE";

// A pass that finds the bytes of a next step already there goes on without
// waiting for events, but at most this many passes in a row: a sensor that
// sends faster than the passes take its frames must not hold off the events
// (the TCP slots' data, the Run menu) for good.
constexpr int kPassesWithoutEvents = 64;

// When a round of events took in all that had arrived, the cycle lets the next
// bytes gather for this long, counted from the end of that round, before it
// takes them in. Sensors that send slower than the passes take their frames
// would otherwise wake the cycle for nearly every frame (a socket event, a
// pass and a catch-up each); so each round takes the frames of a few tens of
// milliseconds, at 1000 frames/s about forty per slot. Meanwhile the events
// run as usual, operator input, the Run menu and timers included, only the
// slots' bytes do not wake the cycle; Pause and Stop end the gather at once.
// The displays, refreshed every 40 ms, are refreshed every round.
constexpr double kGatherTime = 0.040; // seconds

// True when an active slot already holds the bytes for its next step: a
// header, or the payload its header announced, in a TCP slot's assembler or a
// serial port's input queue.
bool FrameAlreadyBuffered(LinkState& links)
{
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotTransport* transport = TransportOf(links, s);
        if (SlotOf(links, s).active == 1 && transport != nullptr && transport->stepReady(links, s))
            return true;
    }
    return false;
}

// True when bytes wait beyond an active slot's assembler: the sensors send
// faster than the rounds take in, so the next round must not wait.
bool BytesBeyondBuffers(LinkState& links)
{
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotTransport* transport = TransportOf(links, s);
        if (SlotOf(links, s).active == 1 && transport != nullptr &&
            transport->bytesWaiting(links, s))
            return true;
    }
    return false;
}

// One pass: the slots waiting for a header look for one, then the slots
// waiting for a payload (those whose header came in this pass too) for theirs.
void TakeFrames(AcquisitionSession& session)
{
    LinkState& links = session.links();
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotLink& link = SlotOf(links, s);
        if (link.active == 1 && !link.frames.awaitingPayload())
            ReceiveHeader(session, s);
    }
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotLink& link = SlotOf(links, s);
        if (link.active == 1 && link.frames.awaitingPayload())
            ReceivePayload(session, s);
    }
}

// At the end of a stream, before the links close: every whole frame that has
// already arrived is taken, in the links' buffers and in what the system
// holds for them (a round of events brings that in). It ends when a round
// brings no further whole frame; a sensor that keeps sending until its stream
// is stopped holds the end for at most kFinalRounds rounds.
constexpr int kFinalRounds = 16;
constexpr int kFinalPassesPerRound = 4096;
constexpr double kFinalRoundWait = 0.001; // seconds, when nothing is pending

void TakeArrivedFrames(AcquisitionSession& session)
{
    LinkState& links = session.links();
    for (int round = 0; round < kFinalRounds; ++round) {
        for (int passes = 0; passes < kFinalPassesPerRound && FrameAlreadyBuffered(links); ++passes)
            TakeFrames(session);
        ProcessSystemEventsFor(kFinalRoundWait);
        if (!FrameAlreadyBuffered(links))
            return;
    }
}

void LetBytesGather(AcquisitionSession& session, double roundEnded)
{
    const double left = roundEnded + kGatherTime - session.clock().seconds();
    if (left <= 0)
        return;
    // The run was stopped or paused: the cycle acts on it at once.
    const RunState& run = session.run();
    HoldSlotDataReady(session.links(), true);
    ProcessEventsExceptNotifiersFor(left,
                                    [&run] { return run.runFlag != 1 || run.pauseFlag == 1; });
    HoldSlotDataReady(session.links(), false);
}

} // namespace

void StartStream(AcquisitionSession& session)
{
    LinkState& links = session.links();
    BuildRequest(links.request, kCommandStream, 0, 1, 0);
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotLink& link = SlotOf(links, s);
        if (link.active != 1)
            continue;
        links.currentSlot = s;
        const bool answered = ExchangeRequest(links, kRequestHeaderBytes) == 1;
        if (!answered) {
            session.sinks().publishLinkEvent(s, LinkEventKind::StreamNotStarted,
                                             kConnectionFailureText);
            link.active = 0;
        }
        AfterStreamStart(links, s, answered); // the first pass looks for a header
    }
}

void RunStreamCycle(AcquisitionSession& session)
{
    RunState& run = session.run();
    LinkState& links = session.links();
    SinkList& sinks = session.sinks();
    run.cycleCounter = 0;
    run.runFlag = 1;
    sinks.start();
    StartStream(session);
    int passesWithoutEvents = 0;
    double roundEnded = session.clock().seconds();
    while (run.runFlag == 1) {
        TakeFrames(session);
        // Passes that find their next frames already buffered follow each
        // other without a catch-up: the sinks catch up (rows written,
        // displays refreshed) before the cycle turns to events, after at most
        // kPassesWithoutEvents passes, or when a pause begins.
        if (run.pauseFlag != 1 && FrameAlreadyBuffered(links) &&
            ++passesWithoutEvents < kPassesWithoutEvents)
            continue;
        sinks.catchUp(false);
        while (run.pauseFlag == 1) {
            ProcessSystemEventsFor(kIdleWaitBound);
            sinks.catchUp(false);
            if (run.runFlag != 1)
                break;
        }
        passesWithoutEvents = 0;
        if (run.runFlag != 1)
            break;
        // What the cycle waits for comes as events: bytes, the Run menu, a
        // reconnect try's timer. A display refresh put off to its next slot
        // comes with the next frame's event or the wait's bound.
        if (!BytesBeyondBuffers(links))
            LetBytesGather(session, roundEnded);
        ProcessSystemEventsFor(kIdleWaitBound);
        roundEnded = session.clock().seconds();
    }
    TakeArrivedFrames(session);
    sinks.catchUp(true);
}
