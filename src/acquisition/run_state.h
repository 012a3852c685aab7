// Run state of the recording run and the acquisition cycle. Flags count as set
// only when they are 1.
#pragma once

#include <array>
#include <cstdint>

struct RunState {
    std::uint16_t runFlag = 0;
    std::uint16_t pauseFlag = 0;
    std::uint16_t cycleCounter = 0;
    std::uint16_t recordMode = 0;
    std::uint16_t recordInterval = 0;
    std::uint16_t recordCount = 0;
    std::int32_t pacingFlag = 0;
};

RunState& TheRunState();

// DATA1 to DATA16 of the last accepted reply ([0] = DATA1): set by the
// acquisition cycle, read by the row writer and the value displays.
std::array<std::int16_t, 16>& CurrentValues();

// Every state record of the acquisition library back to what a new program
// has: links and exchange (ResetLinkState), run state, run record, current
// values and decoded words. Attached sinks stay attached.
void ResetAcquisitionState();
