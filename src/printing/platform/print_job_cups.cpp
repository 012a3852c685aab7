// CUPS: the report is laid out into a PDF file, which is submitted to the
// queue with cupsPrintFile2; the queue's answer (a job number, or none) is the
// outcome. Qt's own CUPS printing submits the same PDF but drops that answer.
#include "printing/platform/print_job.h"

#include "printing/report_layout.h"

#include <QDir>
#include <QLibrary>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace {

// libcups is loaded at the first print, as Qt's own printing loads it: a
// start that prints nothing does not link it and the TLS libraries it needs.
decltype(&cupsPrintFile2) CupsPrintFile2()
{
    static const auto function = [] {
        QLibrary cups(QStringLiteral("cups"), 2);
        return reinterpret_cast<decltype(&cupsPrintFile2)>(cups.resolve("cupsPrintFile2"));
    }();
    return function;
}

} // namespace

PrintJobOutcome PrintOnSystemPrinter(const ReportContent& content, const QString& printerName,
                                     const QString& title, const QDateTime& printedAt)
{
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/quarvel-report-XXXXXX.pdf"));
    if (!pdf.open())
        return PrintJobOutcome::NotPrinted;
    pdf.close();

    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf.fileName());
        printer.setDocName(title);
        const QPageSize pageSize = QPrinterInfo::printerInfo(printerName).defaultPageSize();
        if (pageSize.isValid())
            printer.setPageSize(pageSize);
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        if (!PaintReport(content, printer, printedAt))
            return PrintJobOutcome::NotPrinted;
    } // the PDF file is complete once its printer is gone

    const QByteArray queue = printerName.toLocal8Bit();
    const QByteArray file = QFile::encodeName(pdf.fileName());
    const QByteArray jobTitle = title.toUtf8();
    const auto printFile = CupsPrintFile2();
    if (printFile == nullptr)
        return PrintJobOutcome::NotPrinted;
    const int job =
        printFile(nullptr, queue.constData(), file.constData(), jobTitle.constData(), 0, nullptr);
    return job > 0 ? PrintJobOutcome::Accepted : PrintJobOutcome::NotPrinted;
}
