// Handing a report to a printer queue of the system. Each print system has its
// own source file, chosen by the build: CUPS where it is found, Qt's own
// printing elsewhere.
#pragma once

#include "printing/report_model.h"

#include <QDateTime>
#include <QString>

enum class PrintJobOutcome {
    Accepted,   // the queue took the whole job
    NotPrinted, // the report could not be laid out or the queue refused it
};

// Lays the report out for the named printer's default page and gives it to
// that printer's queue as one job titled title.
PrintJobOutcome PrintOnSystemPrinter(const ReportContent& content, const QString& printerName,
                                     const QString& title, const QDateTime& printedAt);
