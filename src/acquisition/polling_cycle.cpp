// The polling cycle of record modes 0 and 1: every pass broadcasts the poll
// request, waits for the tick of the pacing clock (and for the end of a
// pause), then takes whatever replies have arrived.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/frame/frame.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "link/transport.h"

#include <QObject>
#include <QTimer>

namespace {

// The cycle's own pacing clock, for a program without a main panel.
class TimerPacingClock final : public PacingClock {
public:
    void start(double intervalSeconds) override
    {
        if (timer_ == nullptr) {
            timer_ = new QTimer;
            QObject::connect(timer_, &QTimer::timeout, [] { TheRunState().pacingFlag = 0; });
        }
        timer_->start(static_cast<int>(intervalSeconds * 1000.0));
    }
    void stop() override
    {
        if (timer_ != nullptr)
            timer_->stop();
    }

private:
    QTimer* timer_ = nullptr; // made on first use, on the program's thread
};

PacingClock*& InstalledPacingClock()
{
    static PacingClock* clock = nullptr;
    return clock;
}

PacingClock& Pacing()
{
    static TimerPacingClock own;
    PacingClock* installed = InstalledPacingClock();
    return installed != nullptr ? *installed : own;
}

} // namespace

void SetPacingClock(PacingClock* clock)
{
    InstalledPacingClock() = clock;
}

void WaitForPacing()
{
    const RunState& run = TheRunState();
    while (run.pacingFlag == 1) {
        ProcessSystemEventsFor(kIdleWaitBound);
        CatchUpSinks(false);
        if (run.runFlag != 1)
            return;
    }
    while (run.pauseFlag == 1) {
        ProcessSystemEventsFor(kIdleWaitBound);
        CatchUpSinks(false);
        if (run.runFlag != 1)
            return;
    }
}

void RunPollingCycle()
{
    RunState& run = TheRunState();
    run.cycleCounter = 0;
    run.runFlag = 1;
    StartSinks();
    BuildRequest(kCommandPoll, 0, 0, 0); // for the whole run
    // The clock runs freely; each pass waits for the first tick after it
    // raised the pacing flag. An interval of 0 ticks as fast as events allow.
    PacingClock& pacing = Pacing();
    pacing.start(static_cast<double>(run.recordInterval));

    // The run flag is tested only here: a stop during the wait still lets
    // the pass take the replies that have arrived.
    while (run.runFlag == 1) {
        run.pacingFlag = 1;
        BroadcastRequest();
        WaitForPacing();
        for (int s = 1; s < kLinkSlots; ++s) {
            if (SlotOf(s).active == 1)
                ReceiveHeader(s);
        }
        for (int s = 1; s < kLinkSlots; ++s) {
            const SlotLink& link = SlotOf(s);
            if (link.active == 1 && link.headerReceived == 1 && link.replyHeader.payloadLength > 0)
                ReceivePayload(s);
        }
        CatchUpSinks(false);
        ++run.cycleCounter; // wraps from 65535 to 0
        if (run.recordMode == kRecordModeCount && run.cycleCounter == run.recordCount)
            run.runFlag = 0;
    }
    pacing.stop();
    CatchUpSinks(true);
}
