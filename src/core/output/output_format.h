// The bytes of an output data file: the header pieces and one row. Single-byte
// text, tab-separated, CR LF line ends, numbers in plain decimal.
#pragma once

#include "core/output/run_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The header in the pieces it is written in: the title and sensor line, one
// piece per enabled product parameter (1 to 10), the column line. Parameters
// and columns come from the run's copies in the record.
std::vector<std::string> OutputHeaderPieces(const RunRecord& run, const std::string& runSensorName);

// One row: date, tab, time, tab, every value whose DATA save flag is set
// followed by a tab, CR LF. values[0] is DATA1.
std::string OutputRowText(const RunRecord& run, const std::array<std::int16_t, 16>& values,
                          const std::string& date, const std::string& time);
// The same row appended to `out`.
void AppendOutputRowText(std::string& out, const RunRecord& run,
                         const std::array<std::int16_t, 16>& values, const std::string& date,
                         const std::string& time);
