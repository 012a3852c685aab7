/*
 * Renders the header and the rows of an output data file from the run record's copies of the
 * parameters and DATA save flags. The header comes back in the pieces it is written in. Rows are
 * appended to a caller's string, their numbers formatted by hand through a two-digit table, each
 * row sized once before its bytes are copied in. OutputRowText is the same row in a fresh string.
 */
#include "core/output/output_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr int kFirstLabelledParameter = 6;
constexpr int kLastParameter = 10;
constexpr int kDataValueCount = 16;
const std::string kLineEnd = "\r\n";

// "00" to "99", two characters each.
constexpr std::array<char, 200> kTwoDigits = [] {
    // Built at compile time: entry 47 puts '4' at index 94 and '7' at index 95.
    std::array<char, 200> digits{};
    for (std::size_t i = 0; i < 100; ++i) {
        digits[2 * i] = static_cast<char>('0' + i / 10);
        digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return digits;
}();

char* PutTwoDigits(char* at, unsigned value)
{
    std::memcpy(at, kTwoDigits.data() + 2 * value, 2);
    return at + 2;
}

// The decimal text of a value, as std::to_chars writes it, without its
// general loop: a row has sixteen of them.
char* PutValue(char* at, std::int16_t value)
{
    unsigned u = static_cast<unsigned>(value);
    if (value < 0) {
        *at++ = '-';
        // Negating in int keeps -32768 in range, giving u = 32768.
        u = static_cast<unsigned>(-static_cast<int>(value));
    }
    if (u < 10) {
        *at++ = static_cast<char>('0' + u);
        return at;
    }
    if (u < 100)
        return PutTwoDigits(at, u);
    // 305 writes '3', then the table's "05", so the inner zero is kept.
    if (u < 1000) {
        *at++ = static_cast<char>('0' + u / 100);
        return PutTwoDigits(at, u % 100);
    }
    // A five-digit value writes its leading digit first: 32768 writes '3' and leaves 2768 for "27"
    // and "68".
    if (u >= 10000) {
        *at++ = static_cast<char>('0' + u / 10000);
        u %= 10000;
    }
    at = PutTwoDigits(at, u / 100);
    return PutTwoDigits(at, u % 100);
}
} // namespace

std::vector<std::string> OutputHeaderPieces(const RunRecord& run, const std::string& runSensorName)
{
    std::vector<std::string> pieces;
    pieces.push_back("\tData Monitoring Results \r\n\r\nSensor:\t" + runSensorName);

    for (int n = 1; n <= kLastParameter; ++n) {
        const auto index = static_cast<std::size_t>(n);
        // Only a flag of exactly 1 enables a parameter, and index 0 is never looked at.
        if (run.parameterEnable[index] != 1)
            continue;
        // Parameter 3 with value "5" gives "\r\nParameter 3:\t5"; from parameter 6 on the label
        // comes first, as in "\r\nParameter 7:\tLot = A1".
        std::string line = kLineEnd + "Parameter " + std::to_string(n) + ":\t";
        if (n >= kFirstLabelledParameter)
            line += run.parameterText[index] + " = ";
        line += run.parameterValue[index];
        pieces.push_back(std::move(line));
    }

    // With DATA1 and DATA4 saved this gives "\r\n\r\nDATE\tTIME\tData1\tData4\t\r\n", with a tab
    // after the last column as well.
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
        // The flags are one-based and the values zero-based, so flag n selects values[n - 1].
        at = PutValue(at, values[static_cast<std::size_t>(n - 1)]);
        *at++ = '\t';
    }
    *at++ = '\r';
    *at++ = '\n';
    // The row is put in place with one resize: rows come thousands a second.
    const auto numberBytes = static_cast<std::size_t>(at - numbers.data());
    const std::size_t start = out.size();
    // A 10-byte date, an 8-byte time and all 16 values at "0" add 10 + 8 + 2 + 34 = 54 bytes.
    out.resize(start + date.size() + time.size() + 2 + numberBytes);
    char* to = out.data() + start;
    to = std::copy(date.begin(), date.end(), to);
    *to++ = '\t';
    to = std::copy(time.begin(), time.end(), to);
    *to++ = '\t';
    std::memcpy(to, numbers.data(), numberBytes);
}

std::string OutputRowText(const RunRecord& run, const std::array<std::int16_t, 16>& values,
                          const std::string& date, const std::string& time)
{
    std::string row;
    AppendOutputRowText(row, run, values, date, time);
    return row;
}
