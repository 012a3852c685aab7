// What the trends window can show of one sensor slot: its readings kept in
// two bounded rings, and the reduction of a time span to min/max per pixel
// column.
//
// The raw ring keeps the last kRawReadings readings (time and sixteen
// values); it covers 8 s of a 1000 frames/s stream, a minute at 100
// frames/s. The bucket ring
// keeps, per kBucketMillis of time, each channel's minimum and maximum, for
// the last hour. A span is drawn from the raw ring where it reaches back far
// enough, and from the buckets before that. Adding a reading is a copy and
// sixteen comparisons; nothing is allocated after the first reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trends {

inline constexpr int kChannels = 16;
inline constexpr std::size_t kRawReadings = 8192;
inline constexpr std::int64_t kBucketMillis = 200;
inline constexpr std::size_t kBuckets = 18000; // 60 minutes of buckets

using Values = std::array<std::int16_t, kChannels>;

// One pixel column of one channel: the lowest and highest value in it.
struct Column {
    bool any = false;
    std::int16_t min = 0;
    std::int16_t max = 0;
    void take(std::int16_t v)
    {
        if (!any) {
            any = true;
            min = max = v;
            return;
        }
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }
    void take(const Column& c)
    {
        if (!c.any)
            return;
        take(c.min);
        take(c.max);
    }
};

class SlotHistory {
public:
    // A reading at `millis` (milliseconds of the system clock). A time before
    // the latest one (the clock was set back) counts as the latest time.
    void add(std::int64_t millis, const Values& values);
    void clear();

    bool empty() const { return count_ == 0; }
    std::uint64_t count() const { return count_; } // readings added since clear
    std::int64_t latestTime() const { return latestTime_; }
    std::int64_t oldestTime() const; // of whatever is still kept
    const Values& latest() const { return latest_; }

    // The span [from, to) cut into `columns` equal columns; out holds
    // kChannels * columns entries, channel after channel (out[ch * columns + c]).
    void decimate(std::int64_t from, std::int64_t to, int columns, std::span<Column> out) const;

    // Bytes this slot's rings take once they are in use.
    static constexpr std::size_t kBytes = kRawReadings * (sizeof(std::int64_t) + sizeof(Values)) +
                                          kBuckets * (sizeof(std::int64_t) + 2 * sizeof(Values));

private:
    struct Bucket {
        std::int64_t key = 0; // start time / kBucketMillis
        Values min{};
        Values max{};
    };
    std::size_t rawSize() const { return count_ < kRawReadings ? count_ : kRawReadings; }
    // Index into the rings of the i-th oldest kept entry.
    std::size_t rawIndex(std::size_t i) const;
    std::size_t bucketIndex(std::size_t i) const;

    std::vector<std::int64_t> rawTime_;
    std::vector<Values> rawValues_;
    std::vector<Bucket> buckets_;
    std::size_t rawNext_ = 0;
    std::size_t bucketNext_ = 0;
    std::size_t bucketCount_ = 0;
    std::uint64_t count_ = 0;
    std::int64_t latestTime_ = 0;
    Values latest_{};
};

} // namespace trends
