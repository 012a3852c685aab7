#include "core/output/output_format.h"

namespace {
constexpr int kFirstLabelledParameter = 6;
constexpr int kLastParameter = 10;
constexpr int kDataValueCount = 16;
const std::string kLineEnd = "\r\n";
} // namespace

std::vector<std::string> OutputHeaderPieces(const RunRecord& run, const std::string& runSensorName)
{
    std::vector<std::string> pieces;
    pieces.push_back("\tData Monitoring Results \r\n\r\nSensor:\t" + runSensorName);

    for (int n = 1; n <= kLastParameter; ++n) {
        const auto index = static_cast<std::size_t>(n);
        if (run.parameterEnable[index] != 1)
            continue;
        std::string line = kLineEnd + "Parameter " + std::to_string(n) + ":\t";
        if (n >= kFirstLabelledParameter)
            line += run.parameterText[index] + " = ";
        line += run.parameterValue[index];
        pieces.push_back(std::move(line));
    }

    std::string columns = kLineEnd + kLineEnd + "DATE\tTIME\t";
    for (int n = 1; n <= kDataValueCount; ++n) {
        if (run.dataSave[static_cast<std::size_t>(n)] == 1)
            columns += "Data" + std::to_string(n) + "\t";
    }
    columns += kLineEnd;
    pieces.push_back(std::move(columns));
    return pieces;
}

std::string OutputRowText(const RunRecord& run, const std::array<std::int16_t, 16>& values,
                          const std::string& date, const std::string& time)
{
    std::string row = date + "\t" + time + "\t";
    for (int n = 1; n <= kDataValueCount; ++n) {
        if (run.dataSave[static_cast<std::size_t>(n)] == 1)
            row += std::to_string(values[static_cast<std::size_t>(n - 1)]) + "\t";
    }
    row += kLineEnd;
    return row;
}
