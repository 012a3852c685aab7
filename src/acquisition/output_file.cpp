#include "acquisition/output_file.h"

#include "acquisition/run_state.h"
#include "core/output/clock_texts.h"
#include "core/output/output_format.h"
#include "core/output/run_record.h"

#include <QFile>
#include <QString>

namespace {

// Appends the bytes at the end of the file whole or not at all: a short write
// or a failed flush cuts the file back to the length it had before. The
// reason goes to *error, if given.
bool WriteWhole(QFile& file, const std::string& bytes, std::string* error = nullptr)
{
    const qint64 lengthBefore = file.size();
    const auto count = static_cast<qint64>(bytes.size());
    const qint64 written = file.write(bytes.data(), count);
    if (written == count && file.flush())
        return true;
    // A short write tells no reason; the rest, tried once more, does (a full
    // disk refuses it with its error).
    if (written >= 0 && written < count && file.error() == QFileDevice::NoError)
        file.write(bytes.data() + written, count - written);
    if (error != nullptr)
        *error = file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                      : std::string("incomplete write");
    if (file.size() != lengthBefore)
        file.resize(lengthBefore);
    return false;
}

} // namespace

bool WriteOutputHeader(QFile& file, const std::string& runSensorName)
{
    for (const std::string& piece : OutputHeaderPieces(TheRunRecord(), runSensorName)) {
        if (!WriteWhole(file, piece))
            return false;
    }
    return true;
}

bool AppendWhole(const std::string& path, const std::string& bytes, std::string* error)
{
    QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error != nullptr)
            *error = file.errorString().toStdString();
        return false;
    }
    return WriteWhole(file, bytes, error);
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
    AppendWhole(outputFilePath, OutputRowBytes(values, time), nullptr);
}

std::string OutputRowBytes(const std::array<std::int16_t, 16>& values,
                           std::chrono::system_clock::time_point time)
{
    const ClockTexts stamp = LocalClockTexts(time);
    return OutputRowText(TheRunRecord(), values, stamp.date, stamp.time);
}
