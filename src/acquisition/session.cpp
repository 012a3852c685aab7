#include "acquisition/session.h"

#include <QObject>
#include <QTimer>

namespace {

// The session's own pacing clock, for a program without a main panel: a
// timer whose every tick clears the run's pacing flag.
class TimerPacingClock final : public PacingClock {
public:
    explicit TimerPacingClock(RunState& run) : run_(run) {}
    ~TimerPacingClock() override { delete timer_; }
    TimerPacingClock(const TimerPacingClock&) = delete;
    TimerPacingClock& operator=(const TimerPacingClock&) = delete;

    void start(double intervalSeconds) override
    {
        if (timer_ == nullptr) {
            timer_ = new QTimer;
            QObject::connect(timer_, &QTimer::timeout, [this] { run_.pacingFlag = 0; });
        }
        timer_->start(static_cast<int>(intervalSeconds * 1000.0));
    }
    void stop() override
    {
        if (timer_ != nullptr)
            timer_->stop();
    }

private:
    RunState& run_;
    QTimer* timer_ = nullptr; // made on first use, on the session's thread
};

} // namespace

AcquisitionSession::AcquisitionSession(const Clock& clock)
    : clock_(clock), sinks_(clock), links_(sinks_, clock), outputFiles_(record_, sinks_, clock),
      ownPacing_(std::make_unique<TimerPacingClock>(run_))
{
}

AcquisitionSession::~AcquisitionSession()
{
    outputFiles_.files().closeAll();
    sinks_.detachAll();
}

PacingClock& AcquisitionSession::pacing()
{
    return pacing_ != nullptr ? *pacing_ : *ownPacing_;
}

void AcquisitionSession::reset()
{
    outputFiles_.files().closeAll();
    ResetLinkState(links_);
    run_ = RunState{};
    record_ = RunRecord{};
    currentValues_.fill(0);
    decodedWords_.fill(0);
}
