/*
 * Each accessor returns one function-static object made on its first call: the run state, the run
 * record, and sixteen current values that start at zero.
 */
#include "recording/run_state.h"
#include "recording/run_record.h"

RunState& TheRunState()
{
    static RunState state;
    return state;
}

RunRecord& TheRunRecord()
{
    static RunRecord record;
    return record;
}

std::array<std::int16_t, 16>& CurrentValues()
{
    static std::array<std::int16_t, 16> values{};
    return values;
}
