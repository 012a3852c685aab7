/*
 * Keeps one history per sensor slot 1 to 8 in a single TrendRecorder that is made on first use.
 * The recorder takes each reading of a run and serves the histories to the trends window. A
 * reading from any other slot is dropped, and each reading's time goes in as milliseconds since
 * its clock's epoch.
 */
#include "trends/trend_sink.h"

#include <chrono>

namespace {

constexpr int kSlots = 8;

class TrendRecorder final : public ReadingSink {
public:
    void takeReading(const Reading& reading) override
    {
        if (reading.slot < 1 || reading.slot > kSlots)
            return;
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(reading.time.time_since_epoch())
                .count();
        history_[static_cast<std::size_t>(reading.slot)].add(millis, reading.values);
    }

    void cycleStarts() override
    {
        for (auto& h : history_)
            h.clear();
    }

    const trends::SlotHistory& history(int slot) const
    {
        // A slot outside 1 to 8 gets the empty history at [0], so a caller always gets a valid
        // history and never an out-of-range index.
        return history_[slot >= 1 && slot <= kSlots ? static_cast<std::size_t>(slot) : 0];
    }

private:
    std::array<trends::SlotHistory, kSlots + 1> history_; // [0] stays empty
};

TrendRecorder& Recorder()
{
    static TrendRecorder recorder;
    return recorder;
}

} // namespace

ReadingSink& TrendSink()
{
    return Recorder();
}

const trends::SlotHistory& TrendHistory(int slot)
{
    return Recorder().history(slot);
}
