// Output data files: the header and one tab-separated row per accepted sample.
//
// Every header piece and every row reaches the file whole or not at all: a
// write that comes out short (a full disk) is rolled back to the file's
// previous length, so the file never holds a torn line. AppendOutputRow drops
// a row that cannot be written; the output file writer sink (below) keeps it
// in memory until the file takes it, and reports the trouble.
#pragma once

#include "core/readings/reading_sinks.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct RunRecord;

class QFile;

// Writes the header for the run sensor name at the end of the open file,
// piece by piece (title and sensor line, each enabled parameter line, the
// column line); it stops at the first piece that cannot be written whole and
// returns false. Open the file with QIODevice::Unbuffered, so that a failed
// write leaves no bytes waiting in a buffer.
[[nodiscard]] bool WriteOutputHeader(QFile& file, const RunRecord& run,
                                     const std::string& runSensorName);

// What an append found at the path besides the bytes it wrote.
struct AppendNote {
    bool moved = false; // the file kept open for the path was no longer the file there
    bool begun = false; // the file at the path was empty (made anew, or emptied): the
                        // header went before the bytes
};

// Files kept open for appending, by path: the output files of one writer.
class AppendedFiles {
public:
    AppendedFiles();
    ~AppendedFiles();
    AppendedFiles(const AppendedFiles&) = delete;
    AppendedFiles& operator=(const AppendedFiles&) = delete;

    // Appends the bytes to the file at the path (created if missing), whole
    // or not at all, in one write; false, with the reason in *error if
    // given, when they were not. The file stays open for the next bytes to
    // the same path as long as the path names it: a file renamed, removed or
    // replaced in between is left alone and the next bytes go to the file at
    // the path. A failed write closes the file. With a header given, a file
    // at the path that is empty when the bytes come (made anew, or emptied
    // by another program) gets the header first; *note, if given, tells
    // what was found.
    bool append(const std::string& path, const std::string& bytes, std::string* error,
                const std::string& header = {}, AppendNote* note = nullptr);
    // Closes the files kept open (at the start and end of a cycle, and
    // before the files' folder goes away).
    void closeAll();

private:
    struct KeptFile;
    KeptFile* fileToAppendTo(const std::string& path, std::string* error, const std::string& header,
                             AppendNote& note);
    void forget(const std::string& path);

    std::vector<KeptFile> files_;
};

// Appends one row of the values to the file at the path, stamped with the
// local date and time of `time`, when the run's save-data flag is 1. A file
// that cannot be opened drops the row; a missing file is created (without a
// header).
void AppendOutputRow(AppendedFiles& files, const RunRecord& run, const std::string& outputFilePath,
                     const std::array<std::int16_t, 16>& values,
                     std::chrono::system_clock::time_point time);
// The bytes of the row for the values, stamped with the local date and time.
std::string OutputRowBytes(const RunRecord& run, const std::array<std::int16_t, 16>& values,
                           std::chrono::system_clock::time_point time);
// The same bytes appended to `out`.
void AppendOutputRowBytes(std::string& out, const RunRecord& run,
                          const std::array<std::int16_t, 16>& values,
                          std::chrono::system_clock::time_point time);

// The output file writer as a sink (output_file_writer.h): every reading
// becomes a row in its slot's output file (the run record's path), as
// AppendOutputRow writes it. A file at the path that is empty when rows come
// (the file was renamed or removed under the run and a new one is made, or it
// was emptied) begins with the run's header, the bytes a new file of the run
// gets; that is told through a link event (LinkEventKind::FileReplaced), as
// is a kept file that is no longer the file at its path. A row that the file
// does not take waits in memory (pending_rows.h) with the slot's later rows,
// and they are written in order once the file takes rows again. The slot's
// trouble is told at once through link events (LinkEventKind::FileError when
// it begins and when the memory bound starts dropping rows, FileResumed when
// the waiting rows are written), once per episode. Rows still waiting when the cycle ends are
// given up.

// What the writer could not write in the last run, per slot 1..8.
struct OutputFileTrouble {
    int episodes = 0;              // times the slot's file stopped taking rows
    std::uint64_t rowsLost = 0;    // dropped by the memory bound or given up at the end
    std::uint64_t rowsWaiting = 0; // in memory now, for the file to take them
};
// The writer's operator texts.
std::string FileErrorText(const std::string& reason);
std::string FileRowsLostText();
std::string FileResumedText(std::uint64_t rowsLost);
// What a FileReplaced event tells about the file at the path; written: the
// bytes reached the file now at the path.
std::string FileReplacedText(const std::string& path, const AppendNote& note, bool written);
