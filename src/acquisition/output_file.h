// Output data files: the header and one tab-separated row per accepted sample.
//
// Every header piece and every row reaches the file whole or not at all: a
// write that comes out short (a full disk) is rolled back to the file's
// previous length, so the file never holds a torn line. Nothing is reported;
// a row that cannot be written is dropped.
#pragma once

#include "core/readings/reading_sinks.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

class QFile;

// Writes the header for the run sensor name at the end of the open file,
// piece by piece (title and sensor line, each enabled parameter line, the
// column line); it stops at the first piece that cannot be written whole.
// Open the file with QIODevice::Unbuffered, so that a failed write leaves no
// bytes waiting in a buffer.
void WriteOutputHeader(QFile& file, const std::string& runSensorName);
// Appends one row of the current values to the file at the path, when the
// run's save-data flag is 1. A file that cannot be opened drops the row; a
// missing file is created (without a header).
void AppendOutputRow(const std::string& outputFilePath);
// The same for the given values, stamped with the local date and time of `time`.
void AppendOutputRow(const std::string& outputFilePath, const std::array<std::int16_t, 16>& values,
                     std::chrono::system_clock::time_point time);

// The output file writer as a sink: every reading becomes a row in its
// slot's output file (the run record's path), as AppendOutputRow writes it.
ReadingSink& OutputFileSink();
