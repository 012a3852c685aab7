// The report driver: a fixed table of reports built in memory and printed
// through Qt PrintSupport.
#include "printing/report.h"

#include "printing/platform/print_job.h"
#include "printing/report_layout.h"

#include <QDateTime>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// Handle n refers to entry n − 1; an empty optional is a free handle.
std::array<std::optional<ReportContent>, kMaxReports>& ReportTable()
{
    static std::array<std::optional<ReportContent>, kMaxReports> table;
    return table;
}

// Empty until SetReportPrintObserver sets it.
ReportPrintObserver& PrintObserver()
{
    static ReportPrintObserver observer;
    return observer;
}

// Returns null for a handle outside 1..kMaxReports or for a discarded report, so every call then
// returns REPORT_ERR_INVALID_REPORT.
ReportContent* Find(int report)
{
    if (report < 1 || report > kMaxReports)
        return nullptr;
    std::optional<ReportContent>& entry = ReportTable()[static_cast<std::size_t>(report - 1)];
    return entry ? &*entry : nullptr;
}

void Append(ReportContent& content, ReportBlockKind kind, std::string text = {})
{
    ReportBlock block;
    block.kind = kind;
    block.text = std::move(text);
    // The block keeps the style current when it was appended; later style changes do not alter it.
    block.style = content.style;
    content.blocks.push_back(std::move(block));
}

// The file's text: UTF-8 when it is valid UTF-8, Latin-1 otherwise.
QString DecodeText(const QByteArray& bytes)
{
    // A stateless decoder checks the whole buffer at once. A single invalid sequence sends all of
    // the text through Latin-1, which accepts every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

const char* const kPdfTargetScheme = "file://";

bool IsPdfTarget(const std::string& printerName)
{
    // Matches only at position 0, so the name must start with the scheme.
    return printerName.rfind(kPdfTargetScheme, 0) == 0;
}

} // namespace

int ReportNew(int& report)
{
    auto& table = ReportTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            // The first free entry wins, so a discarded handle is reused by the next report.
            table[i].emplace();
            report = static_cast<int>(i) + 1;
            return REPORT_NO_ERROR;
        }
    }
    return REPORT_ERR_TOO_MANY_REPORTS;
}

int ReportDiscard(int report)
{
    if (Find(report) == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    ReportTable()[static_cast<std::size_t>(report - 1)].reset();
    return REPORT_NO_ERROR;
}

int ReportSetFooter(int report, ReportFooterPart part, const std::string& text)
{
    ReportContent* content = Find(report);
    // The footer array is indexed by part, so a part outside LEFT..RIGHT is refused.
    if (content == nullptr || part < REPORT_FOOTER_LEFT || part > REPORT_FOOTER_RIGHT)
        return REPORT_ERR_INVALID_REPORT;
    content->footer[static_cast<std::size_t>(part)] = text;
    return REPORT_NO_ERROR;
}

int ReportSetTextStyle(int report, const std::string& fontName, double pointSize, bool bold)
{
    ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    // An empty font name is stored as it is, a non-positive size keeps the previous size, and bold
    // is always replaced.
    content->style.fontName = fontName;
    if (pointSize > 0)
        content->style.pointSize = pointSize;
    content->style.bold = bold;
    return REPORT_NO_ERROR;
}

int ReportAppendLine(int report, const std::string& text)
{
    ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    Append(*content, ReportBlockKind::Line, text);
    return REPORT_NO_ERROR;
}

int ReportNewLine(int report)
{
    ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    Append(*content, ReportBlockKind::EmptyLine);
    return REPORT_NO_ERROR;
}

int ReportNewPage(int report)
{
    ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    Append(*content, ReportBlockKind::PageBreak);
    return REPORT_NO_ERROR;
}

int ReportAppendFile(int report, const std::string& path)
{
    ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return REPORT_ERR_FILE;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return REPORT_ERR_FILE;
    // An empty file adds no blocks and still succeeds.
    if (bytes.isEmpty())
        return REPORT_NO_ERROR;
    // For example, "a\r\n\r\nb\n" splits into "a\r", "\r", "b" and "". The last item is removed,
    // and chopping the CRs gives Line a, EmptyLine, Line b.
    QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty())
        lines.removeLast(); // the line end of the last line opens no further line
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            Append(*content, ReportBlockKind::EmptyLine);
        else
            Append(*content, ReportBlockKind::Line, line.toStdString());
    }
    return REPORT_NO_ERROR;
}

int ReportAppendImageFile(int report, const std::string& path)
{
    ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    QImage image;
    // The image is loaded at once, so a file that is missing or not an image is refused here, not
    // at print time.
    if (!image.load(QString::fromStdString(path)))
        return REPORT_ERR_FILE;
    ReportBlock block;
    block.kind = ReportBlockKind::Image;
    block.style = content->style;
    block.imagePath = path;
    block.image = std::move(image);
    content->blocks.push_back(std::move(block));
    return REPORT_NO_ERROR;
}

int ReportPrint(int report, const std::string& printerName)
{
    const ReportContent* content = Find(report);
    if (content == nullptr)
        return REPORT_ERR_INVALID_REPORT;
    if (printerName.empty())
        return REPORT_ERR_NO_PRINTER;
    // The observer sees every request with a valid report and a non-empty name, including ones
    // that fail below.
    if (PrintObserver())
        PrintObserver()(*content, printerName);

    // The first Line block names the job; a report with no line is titled "Report".
    const ReportBlock* first = nullptr;
    for (const ReportBlock& block : content->blocks) {
        if (block.kind == ReportBlockKind::Line) {
            first = &block;
            break;
        }
    }
    const QString title =
        first != nullptr ? QString::fromStdString(first->text) : QStringLiteral("Report");
    const QDateTime now = QDateTime::currentDateTime();

    if (!IsPdfTarget(printerName)) {
        // Only a printer that the system knows and that is not stopped: Qt
        // would otherwise take the job for an unknown name and report nothing.
        const QString name = QString::fromStdString(printerName);
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (!QPrinterInfo::availablePrinterNames().contains(name) || info.isNull())
            return REPORT_ERR_NO_PRINTER;
        // A known printer in the error state gets REPORT_ERR_PRINT, not REPORT_ERR_NO_PRINTER.
        if (info.state() == QPrinter::Error)
            return REPORT_ERR_PRINT;
        return PrintOnSystemPrinter(*content, name, title, now) == PrintJobOutcome::Accepted
                   ? REPORT_NO_ERROR
                   : REPORT_ERR_PRINT;
    }

    // A file URL that yields no local path is treated as no printer.
    const QString path = QUrl(QString::fromStdString(printerName)).toLocalFile();
    if (path.isEmpty())
        return REPORT_ERR_NO_PRINTER;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // The PDF is written directly by Qt, without any system queue.
    return PaintReport(*content, printer, now) ? REPORT_NO_ERROR : REPORT_ERR_PRINT;
}

std::string ReportPdfFileTarget(const std::string& pdfPath)
{
    // Builds the file URL that IsPdfTarget recognises and ReportPrint turns back into the path.
    return QUrl::fromLocalFile(QString::fromStdString(pdfPath)).toString().toStdString();
}

const ReportContent* ReportContentOf(int report)
{
    return Find(report);
}

// Counts the occupied entries of the table.
int OpenReportCount()
{
    int count = 0;
    for (const auto& entry : ReportTable())
        count += entry ? 1 : 0;
    return count;
}

// Setting an empty function stops the notifications.
void SetReportPrintObserver(ReportPrintObserver observer)
{
    PrintObserver() = std::move(observer);
}
