// CUPS: the report is laid out into a PDF file, which is submitted to the
// queue with cupsPrintFile2; the queue's answer (a job number, or none) is the
// outcome. Qt's own CUPS printing submits the same PDF but drops that answer.
#include "printing/platform/print_job.h"

#include "printing/report_layout.h"

#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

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
    const int job = cupsPrintFile2(nullptr, queue.constData(), file.constData(),
                                   jobTitle.constData(), 0, nullptr);
    return job > 0 ? PrintJobOutcome::Accepted : PrintJobOutcome::NotPrinted;
}
