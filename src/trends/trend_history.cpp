#include "trends/trend_history.h"

#include <algorithm>

namespace trends {

namespace {

int ColumnOf(std::int64_t t, std::int64_t from, std::int64_t to, int columns)
{
    return static_cast<int>((t - from) * columns / (to - from));
}

// Worked on copies: the arrays given may be one and the same, and the loops
// on copies are a few vector instructions each.
void Widen(Values& min, Values& max, const Values& lows, const Values& highs)
{
    Values newMin = min;
    Values newMax = max;
    const Values l = lows;
    const Values h = highs;
    for (std::size_t c = 0; c < kChannels; ++c)
        newMin[c] = std::min(newMin[c], l[c]);
    for (std::size_t c = 0; c < kChannels; ++c)
        newMax[c] = std::max(newMax[c], h[c]);
    min = newMin;
    max = newMax;
}

// The ring's buckets that begin before `until`, each in every column its
// time overlaps.
void DrawBuckets(const BucketRing& ring, std::int64_t until, std::int64_t from, std::int64_t to,
                 int columns, std::span<Column> out)
{
    const auto cols = static_cast<std::size_t>(columns);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const BucketRing::Bucket& b = ring.at(i);
        const std::int64_t t = b.key * ring.millis();
        if (t >= until || t >= to)
            break;
        if (t + ring.millis() <= from)
            continue;
        const auto first = static_cast<std::size_t>(ColumnOf(std::max(t, from), from, to, columns));
        const auto last = static_cast<std::size_t>(
            ColumnOf(std::min(t + ring.millis(), to) - 1, from, to, columns));
        for (std::size_t col = first; col <= last; ++col) {
            for (std::size_t ch = 0; ch < kChannels; ++ch) {
                out[ch * cols + col].take(b.min[ch]);
                out[ch * cols + col].take(b.max[ch]);
            }
        }
    }
}

} // namespace

void BucketRing::take(std::int64_t key, const Values& min, const Values& max)
{
    if (buckets_.empty())
        buckets_.resize(capacity_);
    if (count_ > 0 && newest().key == key) {
        Bucket& b = newest();
        Widen(b.min, b.max, min, max);
        return;
    }
    buckets_[next_] = Bucket{key, min, max};
    next_ = next_ + 1 == capacity_ ? 0 : next_ + 1;
    count_ = std::min(count_ + 1, capacity_);
}

void BucketRing::clear()
{
    next_ = 0;
    count_ = 0;
}

void SlotHistory::add(std::int64_t millis, const Values& values)
{
    if (rawTime_.empty()) {
        rawTime_.resize(kRawReadings);
        rawValues_.resize(kRawReadings);
    }
    if (count_ > 0 && millis < latestTime_)
        millis = latestTime_;
    rawTime_[rawNext_] = millis;
    rawValues_[rawNext_] = values;
    rawNext_ = (rawNext_ + 1) % kRawReadings;

    const std::int64_t key = millis / kTinyBucketMillis;
    if (!tiny_.empty() && tiny_.newest().key != key) {
        // The tiny bucket before is complete: its fine bucket takes it, and
        // a fine bucket that is complete then goes into its coarse bucket.
        const BucketRing::Bucket& done = tiny_.newest();
        const std::int64_t fineKey = done.key * kTinyBucketMillis / kFineBucketMillis;
        if (!fine_.empty() && fine_.newest().key != fineKey) {
            const BucketRing::Bucket& fine = fine_.newest();
            coarse_.take(fine.key * kFineBucketMillis / kCoarseBucketMillis, fine.min, fine.max);
        }
        fine_.take(fineKey, done.min, done.max);
    }
    tiny_.take(key, values, values);
    latest_ = values;
    latestTime_ = millis;
    ++count_;
}

void SlotHistory::clear()
{
    rawNext_ = 0;
    tiny_.clear();
    fine_.clear();
    coarse_.clear();
    count_ = 0;
    latestTime_ = 0;
    latest_ = {};
}

std::size_t SlotHistory::rawIndex(std::size_t i) const
{
    return (rawNext_ + kRawReadings - rawSize() + i) % kRawReadings;
}

std::int64_t SlotHistory::oldestTime() const
{
    if (empty())
        return 0;
    std::int64_t oldest = std::min(rawTime_[rawIndex(0)], tiny_.at(0).key * kTinyBucketMillis);
    if (!fine_.empty())
        oldest = std::min(oldest, fine_.at(0).key * kFineBucketMillis);
    if (!coarse_.empty())
        oldest = std::min(oldest, coarse_.at(0).key * kCoarseBucketMillis);
    return oldest;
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
    // Before the raw ring, the tiny buckets up to the one it begins in (the
    // readings of that one are in both); before those the fine ones, and
    // before those the coarse ones.
    DrawBuckets(tiny_, rawFrom, from, to, columns, out);
    const std::int64_t tinyFrom = tiny_.at(0).key * kTinyBucketMillis;
    if (tinyFrom <= from || fine_.empty())
        return;
    DrawBuckets(fine_, tinyFrom, from, to, columns, out);
    const std::int64_t fineFrom = fine_.at(0).key * kFineBucketMillis;
    if (fineFrom > from)
        DrawBuckets(coarse_, fineFrom, from, to, columns, out);
}

} // namespace trends
