// The polling cycle of record modes 0 and 1: every pass broadcasts the poll
// request, waits for the tick of the pacing clock (and for the end of a
// pause), then takes whatever replies have arrived.
#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "link/transport.h"

void WaitForPacing(AcquisitionSession& session)
{
    const RunState& run = session.run();
    SinkList& sinks = session.sinks();
    while (run.pacingFlag == 1) {
        ProcessSystemEventsFor(kIdleWaitBound);
        sinks.catchUp(false);
        if (run.runFlag != 1)
            return;
    }
    while (run.pauseFlag == 1) {
        ProcessSystemEventsFor(kIdleWaitBound);
        sinks.catchUp(false);
        if (run.runFlag != 1)
            return;
    }
}

void RunPollingCycle(AcquisitionSession& session)
{
    RunState& run = session.run();
    LinkState& links = session.links();
    SinkList& sinks = session.sinks();
    run.cycleCounter = 0;
    run.runFlag = 1;
    sinks.start();
    BuildRequest(links.request, kCommandPoll, 0, 0, 0); // for the whole run
    // The clock runs freely; each pass waits for the first tick after it
    // raised the pacing flag. An interval of 0 ticks as fast as events allow.
    PacingClock& pacing = session.pacing();
    pacing.start(static_cast<double>(run.recordInterval));

    // The run flag is tested only here: a stop during the wait still lets
    // the pass take the replies that have arrived.
    while (run.runFlag == 1) {
        run.pacingFlag = 1;
        BroadcastRequest(links);
        WaitForPacing(session);
        for (int s = 1; s < kLinkSlots; ++s) {
            if (SlotOf(links, s).active == 1)
                ReceiveHeader(session, s);
        }
        for (int s = 1; s < kLinkSlots; ++s) {
            const SlotLink& link = SlotOf(links, s);
            // A reply without payload gives no reading in a polling pass.
            if (link.active == 1 && link.frames.awaitingPayload() &&
                link.frames.header().payloadLength > 0)
                ReceivePayload(session, s);
        }
        sinks.catchUp(false);
        ++run.cycleCounter; // wraps from 65535 to 0
        if (run.recordMode == kRecordModeCount && run.cycleCounter == run.recordCount)
            run.runFlag = 0;
    }
    pacing.stop();
    sinks.catchUp(true);
}
