// An output file read back for the viewer: its header (sensor name,
// parameter lines, which DATA values the columns hold) and its rows as
// numbers, each channel with min/max levels (minmax_levels.h) so that any
// span is reduced to pixel columns quickly.
//
// Rows carry the time to the second. The rows of one second are spread
// evenly over it (row k of n at k/n s), so that a fast stream is drawn in
// its order rather than as one column per second. A time that goes back
// (the clock was set back) counts as the time before it.
//
// The file is mapped into memory and its rows are read in pieces on
// several threads. What cannot be read is left out and said: a missing or
// strange header, rows that are cut off or damaged, each with its line
// number (the first few) and how many lines in all.
#pragma once

#include "trends/recording/minmax_levels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trends {

struct RecordingProblem {
    std::uint64_t line = 0; // 1 for the first line of the file
    std::string what;
};

struct Recording {
    std::string path;
    std::string sensorName;
    std::vector<std::string> parameters;           // "Parameter 2: X12", as the header has them
    std::vector<int> channels;                     // the DATA number of each column
    std::vector<std::int64_t> times;               // milliseconds since the epoch, never going back
    std::vector<std::vector<std::int16_t>> values; // [column][row]
    std::vector<MinMaxLevels> levels;              // [column], over values
    std::uint64_t unreadLines = 0;                 // lines left out, header lines included
    std::vector<RecordingProblem> problems;        // the first kProblemsKept
    std::string error; // the file could not be read at all (then nothing else is set)

    static constexpr std::size_t kProblemsKept = 10;
    std::size_t rows() const { return times.size(); }
    // "line 12: the row is cut off", the problems and the count of lines left out.
    std::string problemText() const;
};

// Reads the output file at `path` with up to `threads` threads.
std::unique_ptr<Recording> ReadRecording(const std::string& path, int threads = 0);
// Reads the bytes of an output file (`path` names it in messages).
std::unique_ptr<Recording> ParseRecording(std::string_view bytes, const std::string& path,
                                          int threads = 1);

} // namespace trends
