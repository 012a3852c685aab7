// What the trends window can show of one sensor slot: its readings kept in
// bounded rings, and the reduction of a time span to min/max per pixel
// column.
//
// The raw ring keeps the last kRawReadings readings (time and sixteen
// values); it covers 8 s of a 1000 frames/s stream, 82 s at 100 frames/s.
// Three bucket rings keep, per bucket of time, each channel's minimum and
// maximum: buckets of 10 ms for the last minute (a column of the 1-minute
// view is about 70 ms wide), of 100 ms for the last ten minutes (a column
// of the 10-minute view: about 700 ms) and of 1 s for the last hour (a
// column of the 60-minute view: about 4 s). A span is drawn from the raw
// ring where it reaches back far enough and from ever coarser buckets
// before that; a bucket counts in every column its time overlaps, so that
// no column goes empty where there were readings. A bucket is folded into
// the next coarser one when its successor begins. Adding a reading is a
// copy and sixteen comparisons; nothing is allocated after the first
// reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trends {

inline constexpr int kChannels = 16;
inline constexpr std::size_t kRawReadings = 8192;
inline constexpr std::int64_t kTinyBucketMillis = 10;
inline constexpr std::size_t kTinyBuckets = 6002; // a minute, and two folding late
inline constexpr std::int64_t kFineBucketMillis = 100;
inline constexpr std::size_t kFineBuckets = 6002; // 10 minutes
inline constexpr std::int64_t kCoarseBucketMillis = 1000;
// An hour, and the coarse bucket still filling and the one before it (the
// fine buckets fold into them late).
inline constexpr std::size_t kCoarseBuckets = 3602;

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

// A ring of buckets of one length of time, oldest first. Keys (time divided
// by the length) never go back.
class BucketRing {
public:
    struct Bucket {
        std::int64_t key = 0;
        Values min{};
        Values max{};
    };

    BucketRing(std::int64_t millis, std::size_t capacity) : millis_(millis), capacity_(capacity) {}

    std::int64_t millis() const { return millis_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Bucket& at(std::size_t i) const { return buckets_[index(i)]; } // i-th oldest
    Bucket& newest() { return buckets_[(next_ == 0 ? capacity_ : next_) - 1]; }
    // The bucket of `key` takes the minima and maxima given.
    void take(std::int64_t key, const Values& min, const Values& max);
    void clear();
    std::size_t bytes() const { return capacity_ * sizeof(Bucket); }

private:
    std::size_t index(std::size_t i) const { return (next_ + capacity_ - count_ + i) % capacity_; }

    std::int64_t millis_;
    std::size_t capacity_;
    std::vector<Bucket> buckets_; // allocated by the first take
    std::size_t next_ = 0;
    std::size_t count_ = 0;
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

    // The readings still kept whole, oldest first (i < rawCount()).
    std::size_t rawCount() const { return rawSize(); }
    std::int64_t rawTime(std::size_t i) const { return rawTime_[rawIndex(i)]; }
    const Values& rawValues(std::size_t i) const { return rawValues_[rawIndex(i)]; }

    // Bytes this slot's rings take once they are in use.
    static constexpr std::size_t kBytes =
        kRawReadings * (sizeof(std::int64_t) + sizeof(Values)) +
        (kTinyBuckets + kFineBuckets + kCoarseBuckets) * sizeof(BucketRing::Bucket);

private:
    std::size_t rawSize() const { return count_ < kRawReadings ? count_ : kRawReadings; }
    // Index into the raw ring of the i-th oldest kept reading.
    std::size_t rawIndex(std::size_t i) const;

    std::vector<std::int64_t> rawTime_;
    std::vector<Values> rawValues_;
    BucketRing tiny_{kTinyBucketMillis, kTinyBuckets};
    BucketRing fine_{kFineBucketMillis, kFineBuckets};
    BucketRing coarse_{kCoarseBucketMillis, kCoarseBuckets};
    std::size_t rawNext_ = 0;
    std::uint64_t count_ = 0;
    std::int64_t latestTime_ = 0;
    Values latest_{};
};

} // namespace trends
