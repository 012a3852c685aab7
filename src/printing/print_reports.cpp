/*
 * Builds the Print menu's two reports through the numbered report driver. Each takes a report
 * handle, sets footers, a bold title and body text, then asks for a printer, prints and tells the
 * outcome. The handle is discarded afterwards whether or not anything was printed. The
 * configuration report copies a chosen file's text. The monitoring report lists the enabled run
 * parameters and, for each active slot, its sensor name, output path and a picture of its display
 * panel. Those pictures are held as temporary files until printing has finished.
 */
#include "printing/print_reports.h"

#include "config/config_file.h"
#include "core/output/run_record.h"
#include "core/text/program_info.h"
#include "link/link_state.h"
#include "printing/panel_image.h"
#include "printing/report.h"
#include "ui/callback_table.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace {

const char* const kAttentionTitle = "ATTENTION!";
const char* const kNoFileText = "No file was selected. \nprint will not be done!";
const char* const kErrorTitle = "ERROR";
const char* const kNoReportText = "Could not initialize NI Reports...";
const char* const kInfoTitle = "Info!";
const char* const kPrintedText = "Print successful!";
const char* const kPrintErrorText = "Print error ";
const char* const kBodyFont = "Arial";
constexpr double kTitlePointSize = 20.0;

// ReportNew numbers reports from 1, so 0 serves as "no report" after the error popup.
int NewReport()
{
    int report = 0;
    if (ReportNew(report) < 0) {
        MessagePopup(kErrorTitle, kNoReportText);
        return 0;
    }
    return report;
}

// An empty font name at 20 pt bold. The style stays in force for later blocks, so each caller sets
// its body style after the title.
void AppendTitle(int report, const char* title)
{
    ReportSetTextStyle(report, {}, kTitlePointSize, true);
    ReportAppendLine(report, title);
}

// Asks for a printer and prints on it, telling the operator the outcome; a
// cancelled print dialog prints nothing and says nothing.
void PrintOnChosenPrinter(int report)
{
    // Starts empty, so a cancelled dialog, which leaves the name untouched, ends here without
    // printing.
    std::string printerName;
    ChoosePrinter(printerName);
    if (printerName.empty())
        return;
    SetWaitCursor(1);
    const int result = ReportPrint(report, printerName);
    SetWaitCursor(0);
    // Every non-zero result gets the same error text; the driver's code itself is not shown.
    MessagePopup(kInfoTitle, result == 0 ? kPrintedText : kPrintErrorText);
}

// Parameters 1..5 show only their value; from 6 on, the parameter text and " = " come first. For
// example, k = 7 gives "Parameter 7:\t" + text + " = " + value.
std::string ParameterLine(int k)
{
    const RunRecord& run = TheRunRecord();
    const auto n = static_cast<std::size_t>(k);
    std::string line = "Parameter " + std::to_string(k) + ":\t";
    if (k >= 6)
        line += run.parameterText[n] + " = ";
    return line + run.parameterValue[n];
}

// A picture of the slot's sensor display panel in a new temporary file,
// appended to the report. The file stays until the caller drops it.
std::unique_ptr<QTemporaryFile> AppendSensorPicture(int report, int slot)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/quarvel-sensor-XXXXXX.png"));
    // If the temporary file cannot be opened, it is still returned, and nothing is appended.
    if (!file->open())
        return file;
    const int saved =
        SavePanelDisplayToFile(Panels().sensorDisplay[static_cast<std::size_t>(slot)], *file);
    // Closing first means the PNG is completely written before the driver loads it by name.
    file->close();
    if (saved == 0)
        ReportAppendImageFile(report, file->fileName().toStdString());
    return file;
}

} // namespace

// Only a positive dialog result with a non-empty name replaces printerName.
void ChoosePrinter(std::string& printerName)
{
    std::string chosen;
    if (PrintDialogPopup(chosen) > 0 && !chosen.empty())
        printerName = chosen;
}

void PrintConfigurationReport()
{
    FileSelectRequest request;
    request.defaultDirectory = ProgramDirectory();
    request.defaultFileSpec = "StartupFile.cfg";
    request.fileTypeList = "*.cfg";
    request.title = "StartupFile.cfg";
    request.purpose = "Choose the configuration file to print";
    request.buttonLabel = "OK";
    request.restrictDirectory = false;
    request.restrictExtension = true;
    request.allowCancel = true;
    request.allowMakeDirectory = true;
    std::string path;
    // A cancelled or failed selection (result ≤ 0) prints nothing.
    if (FileSelectPopup(request, path) <= 0) {
        MessagePopup(kAttentionTitle, kNoFileText);
        return;
    }
    // The chosen file becomes the configuration path even if the report cannot be created.
    ConfigurationPath() = path;

    const int report = NewReport();
    if (report == 0)
        return;
    ReportSetFooter(report, REPORT_FOOTER_LEFT, kReportShortDateToken);
    ReportSetFooter(report, REPORT_FOOTER_RIGHT, kReportPageNOfMToken);
    AppendTitle(report, "Configuration Data");
    ReportNewLine(report);
    // Replaces the title's bold 20 pt style for the body lines.
    ReportSetTextStyle(report, kBodyFont, 10.0, false);
    ReportAppendLine(report, "Configuration Data of the file:");
    ReportAppendLine(report, path);
    ReportNewLine(report);
    // An unreadable file is not reported: the report still prints with its heading only.
    ReportAppendFile(report, path);
    PrintOnChosenPrinter(report);
    // Frees the report's table entry whether or not it was printed.
    ReportDiscard(report);
}

void PrintMonitoringReport()
{
    const int report = NewReport();
    if (report == 0)
        return;
    ReportSetFooter(report, REPORT_FOOTER_LEFT, kReportShortDateToken);
    ReportSetFooter(report, REPORT_FOOTER_CENTRE, kReportTimeToken);
    ReportSetFooter(report, REPORT_FOOTER_RIGHT, kReportPageNOfMToken);
    AppendTitle(report, "Monitoring Data");
    ReportSetTextStyle(report, kBodyFont, 9.0, false);
    ReportAppendLine(report, std::string("Scope Version: ") + program_info::kVersionText);
    ReportNewLine(report);

    const RunRecord& run = TheRunRecord();
    // Parameters are indexed 1..10; index 0 is not used.
    for (int k = 1; k <= 10; ++k) {
        if (run.parameterEnable[static_cast<std::size_t>(k)] == 1)
            ReportAppendLine(report, ParameterLine(k));
    }

    // The temporary pictures live until the report has been printed.
    std::vector<std::unique_ptr<QTemporaryFile>> pictures;
    int printed = 0;
    // Slots are placed in order and inactive ones are skipped. Because breaks come before the 3rd
    // and 6th sensor, eight active slots give pages of 2, 3 and 3.
    for (int s = 1; s <= 8; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        if (Links().slot[slot].active != 1)
            continue;
        // Two sensors below the heading, then three to a page.
        if (printed == 2 || printed == 5)
            ReportNewPage(report);
        ++printed;
        ReportNewLine(report);
        ReportNewLine(report);
        ReportNewLine(report);
        ReportAppendLine(report, run.sensorName[slot]);
        ReportAppendLine(report, "File Path: " + run.outputFilePath[slot]);
        // Each picture file is kept until this function returns, after the print.
        pictures.push_back(AppendSensorPicture(report, s));
    }
    PrintOnChosenPrinter(report);
    ReportDiscard(report);
}

// Menu items other than the two print entries do nothing.
void CBF_MenuBarPrintData(int /*menuBar*/, int menuItem, void* /*callbackData*/, int /*panel*/)
{
    switch (menuItem) {
    case MENUBAR_PRINT_CONFIG: PrintConfigurationReport(); break;
    case MENUBAR_PRINT_MONITOR: PrintMonitoringReport(); break;
    default: break;
    }
}
