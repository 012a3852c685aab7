// Run state of the recording run and the acquisition cycle. Flags count as set
// only when they are 1.
#pragma once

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
