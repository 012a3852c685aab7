#include "trends/trend_history.h"

#include <algorithm>

namespace trends {

namespace {
int ColumnOf(std::int64_t t, std::int64_t from, std::int64_t to, int columns)
{
    return static_cast<int>((t - from) * columns / (to - from));
}
} // namespace

void SlotHistory::add(std::int64_t millis, const Values& values)
{
    if (rawTime_.empty()) {
        rawTime_.resize(kRawReadings);
        rawValues_.resize(kRawReadings);
        buckets_.resize(kBuckets);
    }
    if (count_ > 0 && millis < latestTime_)
        millis = latestTime_;
    rawTime_[rawNext_] = millis;
    rawValues_[rawNext_] = values;
    rawNext_ = (rawNext_ + 1) % kRawReadings;

    const std::int64_t key = millis / kBucketMillis;
    Bucket* last = bucketCount_ > 0 ? &buckets_[bucketIndex(bucketCount_ - 1)] : nullptr;
    if (last != nullptr && last->key == key) {
        for (std::size_t c = 0; c < kChannels; ++c) {
            last->min[c] = std::min(last->min[c], values[c]);
            last->max[c] = std::max(last->max[c], values[c]);
        }
    } else {
        buckets_[bucketNext_] = Bucket{key, values, values};
        bucketNext_ = (bucketNext_ + 1) % kBuckets;
        bucketCount_ = std::min(bucketCount_ + 1, kBuckets);
    }
    latest_ = values;
    latestTime_ = millis;
    ++count_;
}

void SlotHistory::clear()
{
    rawNext_ = 0;
    bucketNext_ = 0;
    bucketCount_ = 0;
    count_ = 0;
    latestTime_ = 0;
    latest_ = {};
}

std::size_t SlotHistory::rawIndex(std::size_t i) const
{
    return (rawNext_ + kRawReadings - rawSize() + i) % kRawReadings;
}

std::size_t SlotHistory::bucketIndex(std::size_t i) const
{
    return (bucketNext_ + kBuckets - bucketCount_ + i) % kBuckets;
}

std::int64_t SlotHistory::oldestTime() const
{
    if (empty())
        return 0;
    return std::min(rawTime_[rawIndex(0)], buckets_[bucketIndex(0)].key * kBucketMillis);
}

void SlotHistory::decimate(std::int64_t from, std::int64_t to, int columns,
                           std::span<Column> out) const
{
    std::fill(out.begin(), out.end(), Column{});
    if (empty() || columns <= 0 || to <= from ||
        out.size() < static_cast<std::size_t>(kChannels) * static_cast<std::size_t>(columns))
        return;
    const auto cols = static_cast<std::size_t>(columns);
    const std::size_t raw = rawSize();
    // The raw ring is complete from its oldest reading on; before it, buckets.
    const std::int64_t rawFrom = count_ > kRawReadings ? rawTime_[rawIndex(0)] : INT64_MIN;
    // The first raw reading at or after `from` (times never go back).
    std::size_t lo = 0;
    std::size_t hi = raw;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (rawTime_[rawIndex(mid)] < from)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (std::size_t i = lo; i < raw; ++i) {
        const std::size_t r = rawIndex(i);
        const std::int64_t t = rawTime_[r];
        if (t >= to)
            break;
        const auto col = static_cast<std::size_t>(ColumnOf(t, from, to, columns));
        const Values& v = rawValues_[r];
        for (std::size_t ch = 0; ch < kChannels; ++ch)
            out[ch * cols + col].take(v[ch]);
    }
    if (rawFrom <= from)
        return;
    // Before the raw ring: each bucket whole in the column of its start time,
    // up to the bucket the raw ring begins in (its readings are in both).
    const std::int64_t rawKey = rawFrom / kBucketMillis;
    for (std::size_t i = 0; i < bucketCount_; ++i) {
        const Bucket& b = buckets_[bucketIndex(i)];
        if (b.key >= rawKey)
            break;
        const std::int64_t t = b.key * kBucketMillis;
        if (t + kBucketMillis <= from)
            continue;
        if (t >= to)
            break;
        const auto col = static_cast<std::size_t>(ColumnOf(std::max(t, from), from, to, columns));
        for (std::size_t ch = 0; ch < kChannels; ++ch) {
            out[ch * cols + col].take(b.min[ch]);
            out[ch * cols + col].take(b.max[ch]);
        }
    }
}

} // namespace trends
