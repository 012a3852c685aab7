#include "recording/output_file.h"

#include "recording/clock_texts.h"
#include "recording/output_format.h"
#include "recording/run_record.h"
#include "recording/run_state.h"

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
    const RunRecord& run = TheRunRecord();
    if (run.saveData != 1)
        return;
    QFile file(
        QString::fromUtf8(outputFilePath.data(), static_cast<qsizetype>(outputFilePath.size())));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const ClockTexts now = LocalClockTexts();
    WriteWhole(file, OutputRowText(run, CurrentValues(), now.date, now.time));
}
