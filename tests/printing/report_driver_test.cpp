// The report driver on its own: reading text files into lines, handles,
// footers and the flow of long reports over pages.
#include "printing/report.h"
#include "printing/report_layout.h"
#include "report_test_support.h"

#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReportDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(ReportNew(report_), REPORT_NO_ERROR);
    }
    void TearDown() override
    {
        ReportDiscard(report_);
        EXPECT_EQ(OpenReportCount(), 0);
    }

    std::string writeFile(const QByteArray& bytes)
    {
        // The counter in files_ gives each call its own name (f1.cfg, f2.cfg, ...) in the one
        // folder, so a test's later file never overwrites an earlier one.
        const QString name = dir_.filePath(QStringLiteral("f%1.cfg").arg(++files_));
        QFile file(name);
        // EXPECT rather than ASSERT, since ASSERT cannot return from a function that gives a
        // value; if opening fails, the name is still returned and the append on it then fails.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name.toStdString();
    }

    QTemporaryDir dir_;
    int report_ = 0;
    int files_ = 0;
};

} // namespace

TEST_F(ReportDriver, textFilesAreAppendedLineByLineInTheCurrentStyle)
{
    struct Case {
        QByteArray bytes;
        std::vector<std::string> blocks;
    };
    // Each case pairs raw file bytes with the BlockTexts it must add: "\r\n" endings are cut like
    // "\n", a blank line becomes "E", a last line without a newline still counts, and an empty
    // file adds nothing. The two single-line cases with byte escapes differ in their file bytes
    // but must give the same stored line, so a file that is not valid UTF-8 is read as Latin-1 and
    // converted.
    const std::vector<Case> cases = {
        {"a\nb\n", {"L Arial 10 - a", "L Arial 10 - b"}},
        {"a\r\n\r\nb", {"L Arial 10 - a", "E", "L Arial 10 - b"}},
        {"\n\n", {"E", "E"}},
        {"", {}},
        {"Gr\xc3\xbc\xc3\x9f"
         "e\n",
         {"L Arial 10 - Gr\xc3\xbc\xc3\x9f"
          "e"}}, // UTF-8
        {"Gr\xfc\xdf"
         "e\n",
         {"L Arial 10 - Gr\xc3\xbc\xc3\x9f"
          "e"}},                                               // Latin-1
        {"key =\t\"x\"  \n", {"L Arial 10 - key =\t\"x\"  "}}, // tabs and blanks kept
    };
    // The style is set once, before any file is read, so every line of every case must carry
    // Arial, 10 and not bold ("-").
    ReportSetTextStyle(report_, "Arial", 10.0, false);
    for (const Case& c : cases) {
        // Blocks pile up in the one report across all cases, so only the part added by this case
        // is compared: after the first case, before is 2 and the slice starts at the third block.
        const std::size_t before = ReportContentOf(report_)->blocks.size();
        EXPECT_EQ(ReportAppendFile(report_, writeFile(c.bytes)), REPORT_NO_ERROR);
        const std::vector<std::string> all = BlockTexts(*ReportContentOf(report_));
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  c.blocks)
            << c.bytes.toStdString();
    }
}

TEST_F(ReportDriver, whatCannotBeReadAddsNothing)
{
    EXPECT_EQ(ReportAppendFile(report_, dir_.filePath(QStringLiteral("none.cfg")).toStdString()),
              REPORT_ERR_FILE);
    // The file exists but its bytes are no picture, so this is an image decoding failure rather
    // than a missing file; it still gives REPORT_ERR_FILE.
    EXPECT_EQ(ReportAppendImageFile(report_, writeFile("not a picture")), REPORT_ERR_FILE);
    // Neither failed call may leave a partial block behind.
    EXPECT_TRUE(ReportContentOf(report_)->blocks.empty());
}

TEST_F(ReportDriver, handlesAreCheckedAndLimited)
{
    EXPECT_EQ(ReportAppendLine(0, "x"), REPORT_ERR_INVALID_REPORT);
    EXPECT_EQ(ReportAppendLine(kMaxReports + 1, "x"), REPORT_ERR_INVALID_REPORT);
    std::vector<int> more;
    int handle = 0;
    // The fixture already holds one handle, so only kMaxReports - 1 more can be opened before
    // ReportNew refuses.
    while (ReportNew(handle) == REPORT_NO_ERROR)
        more.push_back(handle);
    EXPECT_EQ(static_cast<int>(more.size()), kMaxReports - 1);
    EXPECT_EQ(ReportDiscard(more.front()), REPORT_NO_ERROR);
    // A handle that was discarded is refused, not discarded a second time.
    EXPECT_EQ(ReportDiscard(more.front()), REPORT_ERR_INVALID_REPORT);
    EXPECT_EQ(ReportNew(handle), REPORT_NO_ERROR); // the freed place is used again
    EXPECT_EQ(handle, more.front());
    // Every extra handle is discarded here so that OpenReportCount is 0 when TearDown checks it.
    for (const int h : more)
        ReportDiscard(h);
}

TEST_F(ReportDriver, footerTokensBecomeDateTimeAndPageNumbers)
{
    const QDateTime at(QDate(2024, 3, 9), QTime(14, 5, 30));
    const QLocale locale;
    // The expected texts come from the default QLocale, so the test holds whatever locale the
    // machine uses.
    EXPECT_EQ(ExpandFooterText("<shortdate>", 1, 1, at),
              locale.toString(at.date(), QLocale::ShortFormat));
    EXPECT_EQ(ExpandFooterText("<time>", 1, 1, at),
              locale.toString(at.time(), QLocale::ShortFormat));
    EXPECT_EQ(ExpandFooterText("<pagenofm>", 2, 5, at), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(ExpandFooterText("Run <pagenofm>!", 1, 3, at), QStringLiteral("Run Page 1 of 3!"));
    EXPECT_EQ(ExpandFooterText("", 1, 1, at), QString());
}

TEST_F(ReportDriver, longTextFlowsOverPagesAndEveryLineIsPrinted)
{
    ReportSetFooter(report_, REPORT_FOOTER_RIGHT, kReportPageNOfMToken);
    ReportSetTextStyle(report_, "Arial", 10.0, false);
    // One line of 2000 characters, far wider than the page, then 300 short lines.
    QByteArray text = QByteArray(2000, 'w') + "\n"; // one line far wider than a page
    for (int i = 0; i < 300; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    ReportAppendFile(report_, writeFile(text));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath(QStringLiteral("long.pdf")));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const ReportContent& content = *ReportContentOf(report_);
    const ReportLayout layout(content, printer);
    EXPECT_GE(layout.pageCount(), 5);
    EXPECT_GT(layout.lineCountOfBlock(0), 10); // the wide line wraps, nothing is cut
    int previous = 0;
    // A block's page is either the page of the block before or the next one, so pages never go
    // back or get skipped; the numbers start at 0, hence the last page is pageCount() - 1.
    for (std::size_t i = 0; i < content.blocks.size(); ++i) {
        const int page = layout.pageOfBlock(i);
        EXPECT_TRUE(page == previous || page == previous + 1) << i;
        previous = page;
    }
    EXPECT_EQ(previous, layout.pageCount() - 1);

    const std::string target =
        ReportPdfFileTarget(dir_.filePath(QStringLiteral("long.pdf")).toStdString());
    EXPECT_EQ(ReportPrint(report_, target), REPORT_NO_ERROR);
    // The PDF written by ReportPrint must have as many pages as the layout computed, so printing
    // follows the same flow.
    EXPECT_EQ(PdfPageCount(dir_.filePath(QStringLiteral("long.pdf")).toStdString()),
              layout.pageCount());
}
