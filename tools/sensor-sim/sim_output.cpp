/*
 * Writes a line to standard output, or a line with the program's name in front to standard error,
 * and flushes at once so that piped readers see each line as soon as it is written.
 */
#include "sim_output.h"

#include <cstdio>

void PrintLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text)
{
    const QByteArray bytes = "quarvel-sensor-sim: " + text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
