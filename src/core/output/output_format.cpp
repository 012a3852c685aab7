#include "core/output/output_format.h"

#include <charconv>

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

void AppendOutputRowText(std::string& out, const RunRecord& run,
                         const std::array<std::int16_t, 16>& values, const std::string& date,
                         const std::string& time)
{
    // At most "-32768\t" per value: the row is made in one buffer.
    std::array<char, 7 * kDataValueCount + 2> numbers{};
    char* at = numbers.data();
    for (int n = 1; n <= kDataValueCount; ++n) {
        if (run.dataSave[static_cast<std::size_t>(n)] != 1)
            continue;
        at = std::to_chars(at, numbers.data() + numbers.size(),
                           values[static_cast<std::size_t>(n - 1)])
                 .ptr;
        *at++ = '\t';
    }
    *at++ = '\r';
    *at++ = '\n';
    out.reserve(out.size() + date.size() + time.size() + 2 +
                static_cast<std::size_t>(at - numbers.data()));
    out.append(date).append(1, '\t').append(time).append(1, '\t');
    out.append(numbers.data(), at);
}

std::string OutputRowText(const RunRecord& run, const std::array<std::int16_t, 16>& values,
                          const std::string& date, const std::string& time)
{
    std::string row;
    AppendOutputRowText(row, run, values, date, time);
    return row;
}
