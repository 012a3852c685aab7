// The minimum and maximum of any run of one channel's readings, found in
// time that does not grow with the run's length.
//
// Above the readings sit levels of blocks: level 1 holds the minimum and
// maximum of each 16 readings, level 2 of each 16 level-1 blocks, and so on
// until a level has fewer than 16 blocks. A run [first, last) is covered by
// whole blocks, as large as fit, with readings or smaller blocks at its
// ends: at most 2 x 15 entries a level, and the result is exact. The levels
// take an eighth more memory than the readings.
#pragma once

#include "trends/trend_history.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trends {

class MinMaxLevels {
public:
    static constexpr std::size_t kFanOut = 16;

    // Builds the levels over `readings`, which must outlive this object
    // and stay unchanged.
    void build(std::span<const std::int16_t> readings);
    // Widens `into` by the readings [first, last).
    void take(std::size_t first, std::size_t last, Column& into) const;
    std::size_t size() const { return readings_.size(); }

private:
    struct Block {
        std::int16_t min;
        std::int16_t max;
    };
    std::span<const std::int16_t> readings_;
    std::vector<std::vector<Block>> levels_; // levels_[0] is level 1
};

} // namespace trends
