/*
 * Supplies the process-wide Clock: now() reads the system wall clock and seconds() returns
 * Timer().
 */
#include "core/runtime/clock.h"

#include "core/runtime/runtime.h"

namespace {

class SystemClocks final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override
    {
        return std::chrono::system_clock::now();
    }
    double seconds() const override { return Timer(); }
};

} // namespace

const Clock& SystemClock()
{
    // Made once, on the first call.
    static const SystemClocks clock;
    return clock;
}
