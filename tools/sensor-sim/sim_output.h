// Lines the simulator prints: standard output for the machine-readable
// lines (flushed one by one), standard error for failures.
#pragma once

#include <QByteArray>
#include <QString>

void PrintLine(const QByteArray& line);
void PrintError(const QString& text);
