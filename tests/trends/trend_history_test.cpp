// The trends' rings and their reduction to min/max per pixel column, without
// widgets.
#include "trends/trend_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using trends::Column;
using trends::SlotHistory;
using trends::Values;

Values All(std::int16_t v)
{
    Values values;
    values.fill(v);
    return values;
}

// Channel 0 of the columns.
std::vector<Column> Channel0(const SlotHistory& h, std::int64_t from, std::int64_t to, int columns)
{
    std::vector<Column> out(static_cast<std::size_t>(trends::kChannels * columns));
    h.decimate(from, to, columns, out);
    return {out.begin(), out.begin() + columns};
}

struct Sample {
    std::int64_t t;
    std::int16_t v;
};
struct Expected {
    bool any;
    int min;
    int max;
};
struct DecimationCase {
    std::string name;
    std::vector<Sample> samples;
    std::int64_t from, to;
    int columns;
    std::vector<Expected> columns_;
};

// Each column holds the lowest and highest value of the readings in its time
// span, the extremes of the 16-bit range included; no reading is counted in
// two columns, none outside [from, to).
TEST(TrendHistoryTest, eachColumnHoldsTheMinimumAndMaximumOfItsSpan)
{
    const std::vector<DecimationCase> cases = {
        {"extremes jumping within one column",
         {{0, -32768}, {1, 32767}, {2, -32768}, {3, 32767}},
         0,
         4,
         1,
         {{true, -32768, 32767}}},
        {"extremes jumping, one per column",
         {{0, -32768}, {1, 32767}, {2, -32768}, {3, 32767}},
         0,
         4,
         4,
         {{true, -32768, -32768},
          {true, 32767, 32767},
          {true, -32768, -32768},
          {true, 32767, 32767}}},
        {"a gap leaves its columns empty",
         {{0, 5}, {1, 7}, {8, -2}},
         0,
         10,
         5,
         {{true, 5, 7}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {true, -2, -2}}},
        {"readings outside the span are left out",
         {{9, 100}, {10, 1}, {19, 2}, {20, 300}},
         10,
         20,
         2,
         {{true, 1, 1}, {true, 2, 2}}},
        {"a clock set back counts as the latest time",
         {{10, 1}, {5, 2}, {15, 3}},
         10,
         20,
         2,
         {{true, 1, 2}, {true, 3, 3}}},
        {"more columns than readings",
         {{3, -1}},
         0,
         4,
         8,
         {{false, 0, 0},
          {false, 0, 0},
          {false, 0, 0},
          {false, 0, 0},
          {false, 0, 0},
          {false, 0, 0},
          {true, -1, -1},
          {false, 0, 0}}},
    };
    for (const DecimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = std::make_unique<SlotHistory>();
        for (const Sample& s : c.samples)
            h->add(s.t, All(s.v));
        const auto got = Channel0(*h, c.from, c.to, c.columns);
        ASSERT_EQ(got.size(), c.columns_.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("column " + std::to_string(i));
            EXPECT_EQ(got[i].any, c.columns_[i].any);
            if (got[i].any && c.columns_[i].any) {
                EXPECT_EQ(got[i].min, c.columns_[i].min);
                EXPECT_EQ(got[i].max, c.columns_[i].max);
            }
        }
    }
}

// The sixteen channels are reduced each on its own.
TEST(TrendHistoryTest, channelsAreReducedSeparately)
{
    auto h = std::make_unique<SlotHistory>();
    Values v{};
    for (int ch = 0; ch < trends::kChannels; ++ch)
        v[static_cast<std::size_t>(ch)] = static_cast<std::int16_t>(ch * 100);
    h->add(0, v);
    for (auto& x : v)
        x = static_cast<std::int16_t>(-x);
    h->add(1, v);
    std::vector<Column> out(trends::kChannels);
    h->decimate(0, 2, 1, out);
    for (int ch = 0; ch < trends::kChannels; ++ch) {
        EXPECT_EQ(out[static_cast<std::size_t>(ch)].min, -ch * 100) << ch;
        EXPECT_EQ(out[static_cast<std::size_t>(ch)].max, ch * 100) << ch;
    }
    EXPECT_EQ(h->latest(), v);
    EXPECT_EQ(h->latestTime(), 1);
}

// Past the raw ring's capacity the oldest readings are still drawn from the
// buckets (their minimum and maximum kept), and past an hour of buckets the
// oldest are given up: memory stays bounded however long the run.
TEST(TrendHistoryTest, ringsAreBoundedAndOlderSpansComeFromBuckets)
{
    auto h = std::make_unique<SlotHistory>();
    // A 1000 frames/s stream for 70 s: more than the raw ring holds. The
    // first second jumps between the extremes, the rest is 0.
    const std::int64_t n = 70000;
    for (std::int64_t t = 0; t < n; ++t)
        h->add(t, All(t < 1000 ? (t % 2 == 0 ? INT16_MIN : INT16_MAX) : 0));
    EXPECT_EQ(h->count(), static_cast<std::uint64_t>(n));
    EXPECT_EQ(h->oldestTime(), 0); // the buckets reach back to the start
    const auto whole = Channel0(*h, 0, n, 70);
    EXPECT_TRUE(whole[0].any);
    EXPECT_EQ(whole[0].min, INT16_MIN);
    EXPECT_EQ(whole[0].max, INT16_MAX);
    for (std::size_t i = 1; i < whole.size(); ++i) {
        ASSERT_TRUE(whole[i].any) << "column " << i;
        EXPECT_EQ(whole[i].min, 0) << "column " << i;
        EXPECT_EQ(whole[i].max, 0) << "column " << i;
    }

    // 100 readings a second for 65 minutes (the raw ring holds 82 s of them),
    // 0 but for two spikes: 5 minutes before the end (fine buckets) and 35
    // minutes before it (coarse buckets). An hour is kept, and each spike is
    // found in its bucket's column and no other.
    h->clear();
    EXPECT_TRUE(h->empty());
    const std::int64_t minute = 60 * 1000;
    const std::int64_t end = 65 * minute;
    const std::int64_t fineSpike = end - 5 * minute + 1230;
    const std::int64_t coarseSpike = end - 35 * minute + 7230;
    for (std::int64_t t = 0; t < end; t += 10)
        h->add(t, All(t == fineSpike || t == coarseSpike ? 100 : 0));
    EXPECT_LE(h->oldestTime(), end - 60 * minute);
    EXPECT_GT(h->oldestTime(), end - 60 * minute - 3 * trends::kCoarseBucketMillis);
    const auto hour = Channel0(*h, end - 60 * minute, end, 60);
    for (std::size_t i = 0; i < hour.size(); ++i)
        EXPECT_TRUE(hour[i].any) << "minute " << i;
    EXPECT_EQ(hour[25].max, 100); // the coarse spike
    EXPECT_EQ(hour[55].max, 100); // the fine one

    struct Zoom {
        const char* name;
        std::int64_t spike;
        std::int64_t from; // a bucket's start
        std::int64_t bucket;
    };
    for (const Zoom& z :
         {Zoom{"fine", fineSpike, fineSpike - 1230, trends::kFineBucketMillis},
          Zoom{"coarse", coarseSpike, coarseSpike - 13230, trends::kCoarseBucketMillis}}) {
        SCOPED_TRACE(z.name);
        // Twenty columns, each one bucket long.
        const auto columns = Channel0(*h, z.from, z.from + 20 * z.bucket, 20);
        const auto spikeAt = static_cast<std::size_t>((z.spike - z.from) / z.bucket);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            ASSERT_TRUE(columns[i].any) << "column " << i;
            EXPECT_EQ(columns[i].max, i == spikeAt ? 100 : 0) << "column " << i;
        }
    }
}

// Nothing to draw, or nothing asked: every column empty, nothing written
// beyond the columns given.
TEST(TrendHistoryTest, emptyHistoryAndEmptySpansGiveEmptyColumns)
{
    auto h = std::make_unique<SlotHistory>();
    EXPECT_FALSE(Channel0(*h, 0, 100, 4)[0].any);
    h->add(50, All(3));
    EXPECT_FALSE(Channel0(*h, 100, 100, 4)[0].any); // empty span
    EXPECT_FALSE(Channel0(*h, 100, 50, 4)[0].any);  // backwards span
    std::vector<Column> tooSmall(3);
    h->decimate(0, 100, 4, tooSmall); // fewer entries than channels x columns: nothing
    EXPECT_FALSE(tooSmall[0].any);
}

} // namespace

namespace {

// A ±1000 sine of 100 readings a period, at `rate` readings a second for
// `seconds`: the signal the simulator sends.
std::unique_ptr<SlotHistory> Sine(int rate, std::int64_t seconds)
{
    auto h = std::make_unique<SlotHistory>();
    const std::int64_t n = rate * seconds;
    for (std::int64_t i = 0; i < n; ++i)
        h->add(i * 1000 / rate, All(static_cast<std::int16_t>(std::lround(
                                    1000 * std::sin(2 * M_PI * static_cast<double>(i) / 100.0)))));
    return h;
}

} // namespace

// At every rate and span each column shows the extremes of the readings it
// covers: a sine whose period is shorter than a column fills every column
// from -1000 to 1000, in the raw readings' time as well as long before it,
// and no column is left empty.
TEST(TrendHistoryTest, envelopeOfAFastSineIsWholeAtEverySpan)
{
    struct Case {
        int rate;
        std::int64_t seconds;
        std::int64_t span; // ms, ending at the latest reading
        int columns;
    };
    for (const Case& c : {Case{1000, 70, 60000, 500}, Case{1000, 700, 600000, 700},
                          Case{1000, 3700, 3600000, 800}, Case{200, 700, 600000, 900}}) {
        SCOPED_TRACE(std::to_string(c.rate) + "/s over " + std::to_string(c.span) + " ms");
        const auto h = Sine(c.rate, c.seconds);
        const std::int64_t end = h->latestTime() + 1;
        const auto got = Channel0(*h, end - c.span, end, c.columns);
        int wrong = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (!got[i].any || got[i].min != -1000 || got[i].max != 1000) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "column " << i << ": " << got[i].any << " " << got[i].min
                                  << ".." << got[i].max;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
