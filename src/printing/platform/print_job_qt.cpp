// Qt's own printing to a system printer, where the build finds no CUPS: the
// outcome is whether the print engine took every page.
#include "printing/platform/print_job.h"

#include "printing/report_layout.h"

#include <QPageLayout>
#include <QPrinter>

PrintJobOutcome PrintOnSystemPrinter(const ReportContent& content, const QString& printerName,
                                     const QString& title, const QDateTime& printedAt)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid())
        return PrintJobOutcome::NotPrinted;
    printer.setDocName(title);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return PaintReport(content, printer, printedAt) ? PrintJobOutcome::Accepted
                                                    : PrintJobOutcome::NotPrinted;
}
