// The Print menu: the configuration report and the monitoring report, built
// from the real panels and run record, printed into PDF files.
#include "config/config_file.h"
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "printing/report.h"
#include "printing/report_layout.h"
#include "recording/output_files.h"
#include "report_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// What the observer captured for one print: the finished content, the printer it went to, and, for
// each Image block in order, whether its picture file was still on disk at that moment.
struct PrintedReport {
    ReportContent content;
    std::string printerName;
    std::vector<bool> imageFileExisted; // per picture, at print time
};

class PrintMenu : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // The observer runs while the report is being printed. Whether each picture file exists
        // has to be checked here, because the files are gone by the time the test body reads
        // printed_.
        SetReportPrintObserver([this](const ReportContent& content, const std::string& printer) {
            PrintedReport report{content, printer, {}};
            for (const ReportBlock& block : content.blocks) {
                if (block.kind == ReportBlockKind::Image)
                    report.imageFileExisted.push_back(
                        QFile::exists(QString::fromStdString(block.imagePath)));
            }
            printed_.push_back(std::move(report));
        });
    }

    void TearDown() override
    {
        // Clearing the observer before the fixture goes keeps a later print from calling a lambda
        // that still points at this fixture.
        SetReportPrintObserver({});
        // Every path through the Print menu, including cancels and errors, must discard the report
        // it created, or this count stays above zero.
        EXPECT_EQ(OpenReportCount(), 0) << "a report was not discarded";
        PanelSetFixture::TearDown();
    }

    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    // The printer name that sends a print into report.pdf in the temporary directory; answering
    // the print dialog with it lets PdfPageCount read the result.
    std::string pdfTarget() const { return ReportPdfFileTarget(path("report.pdf")); }

    std::string writeFile(const char* name, const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(path(name)));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // A sensor that takes part, as a run leaves it.
    static void activate(int slot, const std::string& name, const std::string& filePath)
    {
        // The slot number indexes the link slots and the run record's arrays directly; a sensor
        // counts only when its slot's active flag is exactly 1.
        const auto s = static_cast<std::size_t>(slot);
        Links().slot[s].active = 1;
        TheRunRecord().sensorName[s] = name;
        TheRunRecord().outputFilePath[s] = filePath;
    }

    // The print dialog answered with a PDF file and the outcome acknowledged.
    void expectPrintedToPdf()
    {
        // Queues the printer answer and then one message box, the order in which the menu shows
        // them.
        dialogs_.expectPrinter(pdfTarget());
        dialogs_.expectMessage();
    }

    const ScriptedDialogs::Shown& lastShown() const { return dialogs_.shown().back(); }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::vector<PrintedReport> printed_;
};

// The blocks every monitoring report starts with, in BlockTexts form: a title line, the version
// line and one empty block ("E").
const std::vector<std::string> kMonitoringHeading = {
    "L - 20 b Monitoring Data",
    "L Arial 9 - Scope Version: Quarvel V5.0",
    "E",
};

// The blocks each printed sensor adds: three empty blocks, its name, its file path line, and its
// picture ("I").
std::vector<std::string> SensorBlocks(const std::string& name, const std::string& filePath)
{
    return {"E", "E", "E", "L Arial 9 - " + name, "L Arial 9 - File Path: " + filePath, "I"};
}

// Concatenates the parts in order, so an expected report can be written as heading, parameters,
// sensors and page breaks ("P").
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST_F(PrintMenu, configurationReportPrintsTheChosenFileUnderItsHeading)
{
    // The file holds a section line, a key line, an empty line, and a line that is no key at all
    // with a tab, to show that every line is printed as it stands.
    const std::string file =
        writeFile("plant.cfg", "[Sensor 1]\r\nName = \"Left\"\r\n\r\nnot a key\tat all\r\n");
    dialogs_.expectFileSelect(VAL_EXISTING_FILE_SELECTED, file);
    expectPrintedToPdf();
    ChooseMenuItem(MENUBAR_PRINT_CONFIG);

    // The first dialog shown is the file selection; its settings are checked field by field.
    const FileSelectRequest& request = dialogs_.shown().front().fileRequest;
    EXPECT_EQ(request.defaultDirectory, ProgramDirectory());
    EXPECT_EQ(request.defaultFileSpec, "StartupFile.cfg");
    EXPECT_EQ(request.fileTypeList, "*.cfg");
    EXPECT_EQ(request.title, "StartupFile.cfg");
    EXPECT_EQ(request.buttonLabel, "OK");
    EXPECT_TRUE(request.restrictExtension);
    EXPECT_FALSE(request.restrictDirectory);
    EXPECT_TRUE(request.allowCancel);
    // Choosing a file also stores it as the configuration path.
    EXPECT_EQ(ConfigurationPath(), file);

    ASSERT_EQ(printed_.size(), 1u);
    const ReportContent& report = printed_[0].content;
    // The CRLF endings are dropped, each line becomes its own Arial 10 block, the empty line
    // becomes "E", and the tab survives inside its line.
    EXPECT_EQ(BlockTexts(report), (std::vector<std::string>{
                                      "L - 20 b Configuration Data",
                                      "E",
                                      "L Arial 10 - Configuration Data of the file:",
                                      "L Arial 10 - " + file,
                                      "E",
                                      "L Arial 10 - [Sensor 1]",
                                      "L Arial 10 - Name = \"Left\"",
                                      "E",
                                      "L Arial 10 - not a key\tat all",
                                  }));
    // The configuration report's footer holds the date on the left and the page number on the
    // right, with nothing in the centre.
    EXPECT_EQ(report.footer[REPORT_FOOTER_LEFT], "<shortdate>");
    EXPECT_EQ(report.footer[REPORT_FOOTER_CENTRE], "");
    EXPECT_EQ(report.footer[REPORT_FOOTER_RIGHT], "<pagenofm>");

    EXPECT_EQ(lastShown().title, "Info!");
    EXPECT_EQ(lastShown().text, "Print successful!");
    EXPECT_EQ(PdfPageCount(path("report.pdf")), 1);
}

TEST_F(PrintMenu, configurationReportWithoutAChosenFilePrintsNothing)
{
    // A path set beforehand, to show that a selection with no file leaves it untouched.
    ConfigurationPath() = "/somewhere/else.cfg";
    dialogs_.expectFileSelect(VAL_NO_FILE_SELECTED);
    dialogs_.expectMessage();
    ChooseMenuItem(MENUBAR_PRINT_CONFIG);

    EXPECT_EQ(lastShown().title, "ATTENTION!");
    // The exact text, including the blank before the line break.
    EXPECT_EQ(lastShown().text, "No file was selected. \nprint will not be done!");
    EXPECT_EQ(ConfigurationPath(), "/somewhere/else.cfg");
    EXPECT_TRUE(printed_.empty());
}

TEST_F(PrintMenu, cancellingThePrintDialogPrintsNothingAndSaysNothing)
{
    const std::string file = writeFile("a.cfg", "x\n");
    activate(1, "Left", "/data/left.dat");
    // The configuration item needs a file selection answered before its print dialog; the
    // monitoring item goes straight to the print dialog.
    for (const int item : {MENUBAR_PRINT_CONFIG, MENUBAR_PRINT_MONITOR}) {
        if (item == MENUBAR_PRINT_CONFIG)
            dialogs_.expectFileSelect(VAL_EXISTING_FILE_SELECTED, file);
        // An empty answer is taken as a cancelled print dialog: the test then expects no print, no
        // PDF file and no message box.
        dialogs_.expectPrinter("");
        ChooseMenuItem(item);
        // Every queued answer was used, so the menu did reach the print dialog before stopping.
        EXPECT_TRUE(dialogs_.allUsed()) << item;
    }
    EXPECT_TRUE(printed_.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("report.pdf"))));
    for (const auto& shown : dialogs_.shown())
        EXPECT_NE(shown.kind, ScriptedDialogs::Kind::Message) << shown.title << shown.text;
}

TEST_F(PrintMenu, aPrinterThatCannotPrintIsReportedAsPrintError)
{
    // Two ways a print can fail: a printer name that does not exist, and a PDF target inside a
    // directory that does not exist.
    const std::vector<std::string> printers = {
        "no-such-printer-here",
        ReportPdfFileTarget(path("missing-directory/report.pdf")),
    };
    for (const std::string& printer : printers) {
        dialogs_.expectPrinter(printer);
        dialogs_.expectMessage();
        ChooseMenuItem(MENUBAR_PRINT_MONITOR);
        EXPECT_EQ(lastShown().title, "Info!") << printer;
        // Both failures show the same text under the "Info!" title, trailing blank included.
        EXPECT_EQ(lastShown().text, "Print error ") << printer;
    }
}

TEST_F(PrintMenu, noReportToBuildIsAnErrorForBothReports)
{
    std::vector<int> held;
    // ReportNew hands out report handles until it stops returning REPORT_NO_ERROR; holding them
    // all makes the menu's own request fail.
    for (int report = 0; ReportNew(report) == REPORT_NO_ERROR;)
        held.push_back(report);
    const std::string file = writeFile("a.cfg", "x\n");
    for (const int item : {MENUBAR_PRINT_CONFIG, MENUBAR_PRINT_MONITOR}) {
        if (item == MENUBAR_PRINT_CONFIG)
            dialogs_.expectFileSelect(VAL_EXISTING_FILE_SELECTED, file);
        // Only the error message is queued: the menu reports the failure before any print dialog.
        dialogs_.expectMessage(); // and no print dialog
        ChooseMenuItem(item);
        EXPECT_EQ(lastShown().title, "ERROR");
        EXPECT_EQ(lastShown().text, "Could not initialize NI Reports...");
    }
    // Released again so TearDown finds no open report.
    for (const int report : held)
        ReportDiscard(report);
    EXPECT_TRUE(printed_.empty());
}

TEST_F(PrintMenu, monitoringReportBeforeAnyRunHoldsOnlyItsHeading)
{
    expectPrintedToPdf();
    ChooseMenuItem(MENUBAR_PRINT_MONITOR);

    ASSERT_EQ(printed_.size(), 1u);
    // With no active slot and no parameter set, the report is the heading alone.
    EXPECT_EQ(BlockTexts(printed_[0].content), kMonitoringHeading);
    // Unlike the configuration report, the monitoring report has the time in the centre of its
    // footer.
    EXPECT_EQ(printed_[0].content.footer,
              (std::array<std::string, 3>{"<shortdate>", "<time>", "<pagenofm>"}));
    EXPECT_EQ(lastShown().text, "Print successful!");
}

TEST_F(PrintMenu, monitoringReportListsParametersAndTheSensorsThatTookPart)
{
    RunRecord& run = TheRunRecord();
    run.parameterEnable[1] = 1;
    run.parameterValue[1] = "Lot 17";
    run.parameterEnable[2] = 0; // not taken: no line, whatever its value
    run.parameterValue[2] = "ignored";
    run.parameterEnable[4] = 2; // only 1 counts as set
    run.parameterEnable[7] = 1;
    run.parameterText[7] = "Operator";
    run.parameterValue[7] = "Kim";
    run.parameterEnable[10] = 1;
    run.parameterText[10] = "Batch";
    run.parameterValue[10] = "";
    activate(2, "Left", "/data/Left.dat");
    activate(4, "Lost", "/data/Lost.dat");
    // Slot 4 keeps its name and path, but with its active flag at 0 it is left out of the report.
    Links().slot[4].active = 0; // disabled, or its connection lost during the run
    activate(5, "Middle", "/data/Middle.dat");
    activate(7, "Right", "/data/Right.dat");
    Links().slot[8].active = 2; // only 1 counts as active

    expectPrintedToPdf();
    ChooseMenuItem(MENUBAR_PRINT_MONITOR);

    ASSERT_EQ(printed_.size(), 1u);
    // Only parameters enabled with exactly 1 get a line. The page break comes before the third
    // sensor printed, Right in slot 7, not before any particular slot number, since slots 4 and 8
    // are skipped.
    EXPECT_EQ(BlockTexts(printed_[0].content), Joined({kMonitoringHeading,
                                                       {"L Arial 9 - Parameter 1:\tLot 17",
                                                        "L Arial 9 - Parameter 7:\tOperator = Kim",
                                                        "L Arial 9 - Parameter 10:\tBatch = "},
                                                       SensorBlocks("Left", "/data/Left.dat"),
                                                       SensorBlocks("Middle", "/data/Middle.dat"),
                                                       {"P"},
                                                       SensorBlocks("Right", "/data/Right.dat")}));
}

TEST_F(PrintMenu, withSavingOffEverySensorsPathLineSaysSo)
{
    // Both sensors share one stale path; with saving off, BuildOutputFilePaths succeeds and every
    // path line says saving is disabled.
    activate(3, "Left", "/data/old-run.dat");
    activate(8, "Right", "/data/old-run.dat");
    TheRunRecord().saveData = 0;
    ASSERT_EQ(BuildOutputFilePaths(), 1);

    expectPrintedToPdf();
    ChooseMenuItem(MENUBAR_PRINT_MONITOR);
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(BlockTexts(printed_[0].content),
              Joined({kMonitoringHeading, SensorBlocks("Left", "Data saving is disabled"),
                      SensorBlocks("Right", "Data saving is disabled")}));
}

TEST_F(PrintMenu, eightSensorsFillThreePages)
{
    for (int s = 1; s <= 8; ++s) {
        const std::string name = "Sensor " + std::to_string(s);
        activate(s, name, "/data/" + name + ".dat");
        // The sensor display panels get the names too, since each picture is taken from one of
        // those panels.
        SetCtrlVal(panels().sensorDisplay[static_cast<std::size_t>(s)], PAGEPC4_NAME, name);
    }
    for (int k = 1; k <= 10; ++k) {
        TheRunRecord().parameterEnable[static_cast<std::size_t>(k)] = 1;
        TheRunRecord().parameterText[static_cast<std::size_t>(k)] = "Question";
        TheRunRecord().parameterValue[static_cast<std::size_t>(k)] = "Answer";
    }
    expectPrintedToPdf();
    ChooseMenuItem(MENUBAR_PRINT_MONITOR);
    ASSERT_EQ(printed_.size(), 1u);
    const ReportContent& report = printed_[0].content;

    std::vector<std::string> expected = kMonitoringHeading;
    for (int k = 1; k <= 10; ++k)
        expected.push_back("L Arial 9 - Parameter " + std::to_string(k) + ":\t" +
                           (k >= 6 ? "Question = Answer" : "Answer"));
    for (int s = 1; s <= 8; ++s) {
        // With eight sensors the breaks fall before sensors 3 and 6, giving pages of 2, 3 and 3
        // sensors.
        if (s == 3 || s == 6)
            expected.emplace_back("P");
        const std::string name = "Sensor " + std::to_string(s);
        const auto blocks = SensorBlocks(name, "/data/" + name + ".dat");
        expected.insert(expected.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(BlockTexts(report), expected);

    // Each picture is the whole sensor display panel.
    for (const ReportBlock& block : report.blocks) {
        if (block.kind == ReportBlockKind::Image) {
            // Every picture has the size of the first sensor display panel, so each shows a whole
            // panel.
            EXPECT_EQ(block.image.size(), PanelWidget(panels().sensorDisplay[1])->size());
        }
    }

    // The pages as laid out on both common paper sizes: sensors 1-2, 3-5, 6-8.
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath(QStringLiteral("layout.pdf")));
        printer.setPageSize(QPageSize(paper));
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // The layout is measured on a high-resolution PDF printer with 15 mm margins, to show that
        // the page split holds on both paper sizes.
        const ReportLayout layout(report, printer);
        EXPECT_EQ(layout.pageCount(), 3) << paper;
        std::vector<int> pages;
        for (std::size_t i = 0; i < report.blocks.size(); ++i) {
            const std::string& text = report.blocks[i].text;
            // Only the name blocks start with "Sensor "; the path blocks start with "File Path:",
            // so this collects one page index per sensor.
            if (text.rfind("Sensor ", 0) == 0)
                pages.push_back(layout.pageOfBlock(i));
            if (text.rfind("Parameter ", 0) == 0) { // the tab keeps it on one line
                EXPECT_EQ(layout.lineCountOfBlock(i), 1) << text;
            }
        }
        // Page indices count from 0: sensors 1-2 on the first page, 3-5 on the second, 6-8 on the
        // third.
        EXPECT_EQ(pages, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2})) << paper;
    }
    // The PDF actually printed also has three pages.
    EXPECT_EQ(PdfPageCount(path("report.pdf")), 3);
}

TEST_F(PrintMenu, sensorPicturesAreTemporaryFilesRemovedAfterPrinting)
{
    activate(1, "Left", "/data/Left.dat");
    activate(6, "Right", "/data/Right.dat");
    expectPrintedToPdf();
    ChooseMenuItem(MENUBAR_PRINT_MONITOR);
    ASSERT_EQ(printed_.size(), 1u);

    std::vector<std::string> files;
    for (const ReportBlock& block : printed_[0].content.blocks) {
        if (block.kind == ReportBlockKind::Image)
            files.push_back(block.imagePath);
    }
    ASSERT_EQ(files.size(), 2u);
    // Each picture file existed while the report was printed, and the two sensors got separate
    // files.
    EXPECT_EQ(printed_[0].imageFileExisted, (std::vector<bool>{true, true}));
    EXPECT_NE(files[0], files[1]);
    for (const std::string& file : files) {
        // Each picture file lies directly in the system temporary directory, and it is deleted
        // once printing is done.
        EXPECT_EQ(QFileInfo(QString::fromStdString(file)).absolutePath(),
                  QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << file;
    }
}
