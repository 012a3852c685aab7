/*
 * build must run before take, which reads the span and levels build stores. take answers a range
 * by climbing from the readings upward and hands each leftover reading, and each used block's min
 * and max, to into.take.
 */
#include "trends/recording/minmax_levels.h"

#include <algorithm>

namespace trends {

void MinMaxLevels::build(std::span<const std::int16_t> readings)
{
    readings_ = readings;
    levels_.clear();
    // Readings past the last multiple of 16 get no block, and take reaches them one by one. With
    // 1000 readings, level 1 has 62 blocks over 992 readings and level 2 has 3 blocks, where the
    // loop stops.
    std::size_t below = readings.size();
    while (below >= kFanOut) {
        std::vector<Block> level(below / kFanOut);
        if (levels_.empty()) {
            for (std::size_t b = 0; b < level.size(); ++b) {
                const auto first = readings.begin() + static_cast<std::ptrdiff_t>(b * kFanOut);
                const auto [lo, hi] = std::minmax_element(first, first + kFanOut);
                level[b] = {*lo, *hi};
            }
        } else {
            const std::vector<Block>& from = levels_.back();
            for (std::size_t b = 0; b < level.size(); ++b) {
                Block m = from[b * kFanOut];
                for (std::size_t i = 1; i < kFanOut; ++i) {
                    m.min = std::min(m.min, from[b * kFanOut + i].min);
                    m.max = std::max(m.max, from[b * kFanOut + i].max);
                }
                level[b] = m;
            }
        }
        below = level.size();
        levels_.push_back(std::move(level));
    }
}

void MinMaxLevels::take(std::size_t first, std::size_t last, Column& into) const
{
    last = std::min(last, readings_.size());
    if (first >= last)
        return;
    // The readings at the ends up to the first whole block of level 1.
    auto ownEnds = [&](auto&& value, std::size_t& a, std::size_t& b) {
        while (a < b && a % kFanOut != 0)
            value(a++);
        while (b > a && b % kFanOut != 0)
            value(--b);
    };
    std::size_t a = first;
    std::size_t b = last;
    if (b - a < kFanOut || levels_.empty()) {
        for (std::size_t i = a; i < b; ++i)
            into.take(readings_[i]);
        return;
    }
    ownEnds([&](std::size_t i) { into.take(readings_[i]); }, a, b);
    // After the ends, a and b are multiples of 16, so dividing gives level-1 block indices. b
    // stays inside the level because each level covers its input rounded down to 16.
    a /= kFanOut;
    b /= kFanOut;
    for (std::size_t l = 0; a < b; ++l) {
        const std::vector<Block>& level = levels_[l];
        auto block = [&](std::size_t i) {
            into.take(level[i].min);
            into.take(level[i].max);
        };
        // For readings 5 to 300 of 1000, take gets readings 5-15 and 288-299, then level-1 blocks
        // 1-15, 16 and 17, and the loop ends with a equal to b.
        if (l + 1 == levels_.size() || b - a < kFanOut) {
            for (std::size_t i = a; i < b; ++i)
                block(i);
            return;
        }
        ownEnds(block, a, b);
        a /= kFanOut;
        b /= kFanOut;
    }
}

} // namespace trends
