// Output files read back for the viewer: header, rows, what cannot be read
// (with its line), and the min/max levels against a plain scan.
#include "trends/recording/recording_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using trends::Column;
using trends::MinMaxLevels;
using trends::ParseRecording;

// A header as the recording writes it: sensor "Line A", parameter 2 = X12,
// parameter 7 "Batch = 42", DATA1 and DATA3.
const std::string kHeader = "\tData Monitoring Results \r\n\r\nSensor:\tLine A"
                            "\r\nParameter 2:\tX12\r\nParameter 7:\tBatch = 42"
                            "\r\n\r\nDATE\tTIME\tData1\tData3\t\r\n";

// Builds one data row in the header's column order (date, time, the DATA1 value, the DATA3 value),
// ending in a tab and CRLF as every header line does.
std::string Row(const char* time, int a, int b)
{
    return std::string("12-17-2026\t") + time + "\t" + std::to_string(a) + "\t" +
           std::to_string(b) + "\t\r\n";
}

TEST(RecordingFileTest, headerAndRowsAreReadAndTheRowsOfASecondSpreadOverIt)
{
    // Four rows share 10:00:00 and one follows at 10:00:01, so the times must spread the four rows
    // evenly over their second.
    const std::string bytes = kHeader + Row("10:00:00", 1, -32768) + Row("10:00:00", 2, 32767) +
                              Row("10:00:00", 3, 0) + Row("10:00:00", 4, 5) +
                              Row("10:00:01", -5, 6);
    // Reading with one thread and with three must give the same header, rows and times.
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const auto r = ParseRecording(bytes, "run_Line A.dat", threads);
        EXPECT_EQ(r->sensorName, "Line A");
        EXPECT_EQ(r->parameters,
                  (std::vector<std::string>{"Parameter 2: X12", "Parameter 7: Batch = 42"}));
        // The channel numbers come from the column titles Data1 and Data3, so values[0] holds
        // DATA1 and values[1] holds DATA3.
        EXPECT_EQ(r->channels, (std::vector<int>{1, 3}));
        EXPECT_TRUE(r->problems.empty()) << r->problemText();
        EXPECT_EQ(r->unreadLines, 0u);
        ASSERT_EQ(r->rows(), 5u);
        EXPECT_EQ(r->values[0], (std::vector<std::int16_t>{1, 2, 3, 4, -5}));
        EXPECT_EQ(r->values[1], (std::vector<std::int16_t>{-32768, 32767, 0, 5, 6}));
        const std::int64_t t0 = r->times[0];
        // The first row of a second sits on the whole second; four rows in it step by 1000 / 4 =
        // 250 ms, so row 3 is at 750 and the next second's row at 1000.
        EXPECT_EQ(t0 % 1000, 0);
        EXPECT_EQ(r->times[1] - t0, 250);
        EXPECT_EQ(r->times[3] - t0, 750);
        EXPECT_EQ(r->times[4] - t0, 1000);
        Column c;
        // The levels over rows [0, 5) of DATA3 must reach both ends of the 16-bit range.
        r->levels[1].take(0, 5, c);
        EXPECT_EQ(c.min, -32768);
        EXPECT_EQ(c.max, 32767);
    }
}

// Whatever is wrong, the readable rows are kept and the lines that are not
// are named; nothing is read past a file's end.
TEST(RecordingFileTest, damagedFilesKeepWhatIsReadableAndNameTheLines)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::size_t rows;
        std::vector<std::uint64_t> lines; // the lines named, in order
        std::uint64_t unread;
    };
    const std::string good = Row("10:00:00", 1, 2);
    const std::vector<Case> cases = {
        {"cut off in the last row", kHeader + good + good + "12-17-2026\t10:00:01\t4", 2, {10}, 1},
        {"damaged in the middle",
         kHeader + good + "12-17-2026\t10:0#:00\t1\t2\t\r\n" + good + "1\t2\r\n" +
             "12-17-2026\t10:00:00\t1\t\r\n" + "12-17-2026\t10:00:00\t1\t2\t3\t\r\n" +
             "12-17-2026\t10:00:00\t99999\t2\t\r\n" + good,
         3,
         {9, 11, 12, 13, 14},
         5},
        {"binary noise",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n\xff\xfe\0\0",
                     15),
         0,
         {1, 1, 2},
         2},
        {"rows without a header", good + good, 2, {1}, 0},
        {"header cut short in the sensor line", kHeader.substr(0, 40), 0, {3}, 0},
        {"empty file", "", 0, {1}, 0},
        {"unknown column title",
         "\tData Monitoring Results \r\n\r\nSensor:\tX\r\n\r\nDATE\tTIME\tTemp\t\r\n" + good,
         0,
         {5},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ParseRecording(c.bytes, "f.dat", 2);
        EXPECT_EQ(r->rows(), c.rows) << r->problemText();
        std::vector<std::uint64_t> lines;
        for (const auto& p : r->problems)
            lines.push_back(p.line);
        EXPECT_EQ(lines, c.lines) << r->problemText();
        EXPECT_EQ(r->unreadLines, c.unread) << r->problemText();
        // Every column keeps one value per readable row, so the columns stay aligned with times.
        for (const auto& column : r->values)
            EXPECT_EQ(column.size(), r->rows());
    }
    // A file that cannot be opened reports through error rather than through problems.
    const auto missing = trends::ReadRecording("/nonexistent/run.dat");
    EXPECT_FALSE(missing->error.empty());
}

// A clock set back: the rows keep their order and their times never go back.
TEST(RecordingFileTest, aTimeThatGoesBackCountsAsTheTimeBefore)
{
    // The 10:00:02 row comes after 10:00:05 and counts as that second, so the times run 5 s, then
    // at least 5 s, then 6 s, a span of 1000 ms.
    const auto r = ParseRecording(
        kHeader + Row("10:00:05", 1, 1) + Row("10:00:02", 2, 2) + Row("10:00:06", 3, 3), "f.dat");
    ASSERT_EQ(r->rows(), 3u);
    EXPECT_LE(r->times[0], r->times[1]);
    EXPECT_LT(r->times[1], r->times[2]);
    EXPECT_EQ(r->times[2] - r->times[0], 1000);
}

// Any run of readings, at any length and offset, gives the same extremes
// as a plain scan.
TEST(MinMaxLevelsTest, everyRunGivesTheExtremesOfAPlainScan)
{
    // A fixed seed makes any failing length and run repeatable.
    std::mt19937 random(7);
    // The lengths include an empty and a one-reading input, and one long enough for many levels.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                          std::size_t{257}, std::size_t{70000}}) {
        std::vector<std::int16_t> readings(n);
        std::uniform_int_distribution<int> value(-32768, 32767);
        for (auto& v : readings)
            v = static_cast<std::int16_t>(value(random));
        MinMaxLevels levels;
        levels.build(readings);
        // The bounds are drawn from [0, n] inclusive, so a == b tests an empty run and b == n
        // reaches the last reading.
        std::uniform_int_distribution<std::size_t> at(0, n);
        for (int k = 0; k < 300; ++k) {
            std::size_t a = at(random);
            std::size_t b = at(random);
            if (a > b)
                std::swap(a, b);
            Column want;
            for (std::size_t i = a; i < b; ++i)
                want.take(readings[i]);
            Column got;
            levels.take(a, b, got);
            // An empty run must leave got.any false, like the plain scan; min and max are compared
            // only when a reading was taken.
            ASSERT_EQ(got.any, want.any) << n << " " << a << " " << b;
            if (want.any) {
                ASSERT_EQ(got.min, want.min) << n << " " << a << " " << b;
                ASSERT_EQ(got.max, want.max) << n << " " << a << " " << b;
            }
        }
    }
}

} // namespace
