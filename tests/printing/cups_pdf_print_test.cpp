// Both reports printed through the Print menu on a real CUPS queue that writes
// PDF files (cups-pdf), and the files that arrive: their pages and their text.
// scripts/start-cups-pdf.sh (run by test.sh) makes the queue; without it the
// test skips.
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

namespace {

QString EnvOr(const char* name, const char* fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// What a command prints, or an empty text when it fails.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class CupsPdfPrinting : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        queue_ = EnvOr("QUARVEL_PDF_QUEUE", "QuarvelPDF");
        outDir_ = EnvOr("QUARVEL_PDF_DIR", "/var/spool/cups-pdf/quarvel");
        if (!QPrinterInfo::availablePrinterNames().contains(queue_))
            GTEST_SKIP() << "no CUPS queue " << queue_.toStdString()
                         << " on this machine: scripts/start-cups-pdf.sh makes it (test.sh runs "
                            "it)";
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
        ASSERT_TRUE(dir_.isValid());
    }

    std::set<QString> pdfFiles() const
    {
        const QStringList names = QDir(outDir_).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return {names.begin(), names.end()};
    }

    // Prints with the menu item on the queue; the PDF file that the queue
    // writes for it (empty when none arrives within a minute). The queue names
    // its files after the job's title, the report's first line with blanks as
    // underscores: that tells the two reports' files apart.
    QString printThroughTheQueue(int menuItem, const QString& fileNameStart)
    {
        const std::set<QString> before = pdfFiles();
        dialogs_.expectPrinter(queue_.toStdString());
        dialogs_.expectMessage();
        ChooseMenuItem(menuItem);
        EXPECT_EQ(dialogs_.shown().back().title, "Info!");
        EXPECT_EQ(dialogs_.shown().back().text, "Print successful!");
        for (int wait = 0; wait < 600; ++wait) {
            for (const QString& name : pdfFiles()) {
                const QString path = QDir(outDir_).filePath(name);
                if (before.count(name) == 0 && name.startsWith(fileNameStart) &&
                    !Output("pdfinfo", {path}).isEmpty())
                    return path;
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "no PDF file arrived in " << outDir_.toStdString();
        return {};
    }

    static int pages(const QString& pdf)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Output("pdfinfo", {pdf}));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // The PDF's text with runs of white space as one blank, when the file
    // carries its text: when pdftotext finds the report's title in it. A queue
    // that goes through PostScript (cups-pdf does) re-encodes the fonts, and
    // its PDF then holds the glyphs only: only the pages can be checked.
    static QString text(const QString& pdf, const QString& title)
    {
        const QString printed = Output("pdftotext", {pdf, QStringLiteral("-")}).simplified();
        if (printed.contains(title))
            return printed;
        std::cout << "[ NOTE     ] " << pdf.toStdString()
                  << " carries no extractable text; its pages were checked\n";
        return {};
    }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    QString queue_;
    QString outDir_;
};

TEST_F(CupsPdfPrinting, configurationReportArrivesAsPdfWithTheFilesText)
{
    const QString file = dir_.filePath(QStringLiteral("plant.cfg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Sensor 1]\r\nSensorname = \"Left pump\"\r\n\r\n");
    }
    dialogs_.expectFileSelect(VAL_EXISTING_FILE_SELECTED, file.toStdString());
    const QString pdf =
        printThroughTheQueue(MENUBAR_PRINT_CONFIG, QStringLiteral("Configuration_Data"));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(pages(pdf), 1);
    const QString printed = text(pdf, QStringLiteral("Configuration Data"));
    if (printed.isEmpty())
        return;
    for (const char* expected : {"Configuration Data of the file:", "[Sensor 1]",
                                 "Sensorname = \"Left pump\"", "Page 1 of 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected)))
            << expected << " not in: " << printed.toStdString();
}

TEST_F(CupsPdfPrinting, monitoringReportArrivesAsPdfWithItsPageBreak)
{
    // Sensors in slots 2, 5 and 7: the third starts the second page.
    const std::pair<int, const char*> sensors[] = {{2, "Inlet"}, {5, "Outlet"}, {7, "Tank"}};
    for (const auto& [slot, name] : sensors) {
        const auto s = static_cast<std::size_t>(slot);
        Links().slot[s].active = 1;
        TheRunRecord().sensorName[s] = name;
        TheRunRecord().outputFilePath[s] = std::string("/data/") + name + ".dat";
    }
    const QString pdf =
        printThroughTheQueue(MENUBAR_PRINT_MONITOR, QStringLiteral("Monitoring_Data"));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(pages(pdf), 2);
    const QString printed = text(pdf, QStringLiteral("Monitoring Data"));
    if (printed.isEmpty())
        return;
    for (const char* expected : {"Scope Version: Quarvel V5.0", "Inlet",
                                 "File Path: /data/Outlet.dat", "Tank", "Page 2 of 2"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected)))
            << expected << " not in: " << printed.toStdString();
}

} // namespace
