#include "acquisition/output_file.h"

#include "acquisition/run_state.h"
#include "core/output/clock_texts.h"
#include "core/output/output_format.h"
#include "core/output/run_record.h"

#include <QFile>
#include <QString>

namespace {

// Appends the bytes at the end of the file whole or not at all: a short write
// or a failed flush cuts the file back to the length it had before.
bool WriteWhole(QFile& file, const std::string& bytes)
{
    const qint64 lengthBefore = file.size();
    const auto count = static_cast<qint64>(bytes.size());
    const qint64 written = file.write(bytes.data(), count);
    if (written == count && file.flush())
        return true;
    if (file.size() != lengthBefore)
        file.resize(lengthBefore);
    return false;
}

} // namespace

void WriteOutputHeader(QFile& file, const std::string& runSensorName)
{
    for (const std::string& piece : OutputHeaderPieces(TheRunRecord(), runSensorName)) {
        if (!WriteWhole(file, piece))
            return;
    }
}

void AppendOutputRow(const std::string& outputFilePath)
{
    AppendOutputRow(outputFilePath, CurrentValues(), std::chrono::system_clock::now());
}

void AppendOutputRow(const std::string& outputFilePath, const std::array<std::int16_t, 16>& values,
                     std::chrono::system_clock::time_point time)
{
    const RunRecord& run = TheRunRecord();
    if (run.saveData != 1)
        return;
    QFile file(
        QString::fromUtf8(outputFilePath.data(), static_cast<qsizetype>(outputFilePath.size())));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const ClockTexts stamp = LocalClockTexts(time);
    WriteWhole(file, OutputRowText(run, values, stamp.date, stamp.time));
}

namespace {

class OutputFileWriter final : public ReadingSink {
public:
    void takeReading(const Reading& reading) override
    {
        const std::size_t slot = static_cast<std::size_t>(reading.slot);
        const RunRecord& run = TheRunRecord();
        if (slot < run.outputFilePath.size())
            AppendOutputRow(run.outputFilePath[slot], reading.values, reading.time);
    }
};

} // namespace

ReadingSink& OutputFileSink()
{
    static OutputFileWriter writer;
    return writer;
}
