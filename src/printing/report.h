// The report driver: a report is built in memory block by block, printed on a
// printer (or into a PDF file) and discarded. Reports are known by small
// positive handles; operations return 0 or a negative REPORT_ERR_* code and
// never throw.
#pragma once

#include "printing/report_model.h"

#include <functional>
#include <string>

enum ReportError {
    REPORT_NO_ERROR = 0,
    REPORT_ERR_TOO_MANY_REPORTS = -1,
    REPORT_ERR_INVALID_REPORT = -2,
    REPORT_ERR_FILE = -3,       // a text or image file that cannot be read
    REPORT_ERR_NO_PRINTER = -4, // no printer of that name
    REPORT_ERR_PRINT = -5,      // the printer or the PDF file refused the output
};

// How many reports can exist at a time.
inline constexpr int kMaxReports = 16;

// Footer tokens, replaced on every printed page: the short date and the time
// of printing, and "Page n of m".
inline constexpr const char* kReportShortDateToken = "<shortdate>";
inline constexpr const char* kReportTimeToken = "<time>";
inline constexpr const char* kReportPageNOfMToken = "<pagenofm>";

// A new empty report: its handle goes to report. Default style: the default
// font, 10 point, not bold.
int ReportNew(int& report);
int ReportDiscard(int report);

int ReportSetFooter(int report, ReportFooterPart part, const std::string& text);
// The style of the text appended from now on; an empty font name keeps the
// report's default font.
int ReportSetTextStyle(int report, const std::string& fontName, double pointSize, bool bold);

int ReportAppendLine(int report, const std::string& text); // one line, wrapped if too long
int ReportNewLine(int report);                             // one empty line
int ReportNewPage(int report);                             // what follows starts on a new page
// The text file's lines, each as a line in the current style. Text that is not
// valid UTF-8 is read as Latin-1.
int ReportAppendFile(int report, const std::string& path);
// The picture of an image file below what came before; the file is read now.
int ReportAppendImageFile(int report, const std::string& path);

// Prints the report on the named printer. A printer name made by
// ReportPdfFileTarget writes a PDF file instead.
int ReportPrint(int report, const std::string& printerName);

// The printer name that makes ReportPrint write the PDF file at that path.
// Printer queue names cannot take it for their own (they hold no '/').
std::string ReportPdfFileTarget(const std::string& pdfPath);

// ---------------------------------------------------------------- inspection
// The report's content, nullptr for an unknown handle.
const ReportContent* ReportContentOf(int report);
// How many reports exist now.
int OpenReportCount();
// Called with the report's content and the printer name every time a report
// is printed, before any output; empty function = none.
using ReportPrintObserver = std::function<void(const ReportContent&, const std::string&)>;
void SetReportPrintObserver(ReportPrintObserver observer);
