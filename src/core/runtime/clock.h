// The clocks a run reads: the wall clock that stamps readings, rows and
// events, and a never-decreasing count of seconds that times waits, retries
// and back-offs. A session takes its clock from whoever makes it, so that a
// test can step time instead of sleeping.
#pragma once

#include <chrono>

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time: when a reading was accepted, when an event happened.
    virtual std::chrono::system_clock::time_point now() const = 0;
    // Seconds since an arbitrary origin, never decreasing (as Timer()).
    virtual double seconds() const = 0;
};

// The system's clocks. Holds no state of its own.
const Clock& SystemClock();

// A clock that moves only when told: for tests of timing.
class SteppedClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return wall_; }
    double seconds() const override { return seconds_; }
    void setNow(std::chrono::system_clock::time_point wall) { wall_ = wall; }
    // Moves both clocks on by the given seconds.
    void advance(double by)
    {
        seconds_ += by;
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(by));
    }

private:
    std::chrono::system_clock::time_point wall_{std::chrono::seconds(1'800'000'000)};
    double seconds_ = 1000.0;
};
