// The bytes of the output data files: header and rows, and how they reach the
// file (whole rows only, also on a full disk).
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "core/output/clock_texts.h"
#include "core/output/output_format.h"
#include "core/output/run_record.h"
#include "support/test_files.h"
#include "support/test_session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <numeric>
#include <regex>
#include <string>

namespace {

const std::string kTitle = "\tData Monitoring Results \r\n\r\nSensor:\t";
const std::string kDate = "01-02-2024";
const std::string kTime = "03:04:05";

std::string Joined(const std::vector<std::string>& pieces)
{
    return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

std::string ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

// The run of the worked example: sensor Line A, parameter 2 = X12, parameter 7
// Batch = 42, DATA1 and DATA3 saved.
void ExampleRun(RunRecord& run)
{
    run.saveData = 1;
    run.parameterEnable[2] = 1;
    run.parameterValue[2] = "X12";
    run.parameterEnable[7] = 1;
    run.parameterText[7] = "Batch";
    run.parameterValue[7] = "42";
    run.dataSave[1] = 1;
    run.dataSave[3] = 1;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAcquisitionState();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { ResetAcquisitionState(); }

    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------- header and row bytes

struct ContentCase {
    const char* name;
    const char* sensor;
    std::function<void(RunRecord&)> setup;
    std::array<std::int16_t, 16> values;
    std::string header; // after the title and sensor name
    std::string row;    // after date, tab, time, tab
};

TEST(OutputFileContent, headerAndRowAreComposedByteForByte)
{
    const ContentCase cases[] = {
        {"worked example",
         "Line A",
         [](RunRecord& run) {
             ExampleRun(run);
             run.parameterValue[5] = "unused"; // disabled: no line
             run.parameterEnable[4] = 2;       // only 1 counts as set
             run.parameterValue[4] = "also unused";
             run.dataSave[2] = 2;
         },
         {5, 99, -7},
         "\r\nParameter 2:\tX12\r\nParameter 7:\tBatch = 42\r\n\r\nDATE\tTIME\tData1\tData3\t\r\n",
         "5\t-7\t\r\n"},
        {"no DATA flag and no parameter",
         "S",
         [](RunRecord&) {},
         {1, 2, 3},
         "\r\n\r\nDATE\tTIME\t\r\n",
         "\r\n"},
        {"all sixteen values",
         "S",
         [](RunRecord& run) {
             for (int n = 1; n <= 16; ++n)
                 run.dataSave[static_cast<std::size_t>(n)] = 1;
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         "\r\n\r\nDATE\tTIME\tData1\tData2\tData3\tData4\tData5\tData6\tData7\tData8\tData9\t"
         "Data10\tData11\tData12\tData13\tData14\tData15\tData16\t\r\n",
         "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t\r\n"},
        {"DATA2 and DATA9 only",
         "S",
         [](RunRecord& run) {
             run.dataSave[2] = 1;
             run.dataSave[9] = 1;
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         "\r\n\r\nDATE\tTIME\tData2\tData9\t\r\n",
         "2\t9\t\r\n"},
        {"empty parameter values and texts",
         "S",
         [](RunRecord& run) {
             run.parameterEnable[3] = 1;
             run.parameterEnable[8] = 1;
         },
         {},
         "\r\nParameter 3:\t\r\nParameter 8:\t = \r\n\r\nDATE\tTIME\t\r\n",
         "\r\n"},
        {"parameter numbers 1 and 10",
         "S",
         [](RunRecord& run) {
             run.parameterEnable[1] = 1;
             run.parameterValue[1] = "A1";
             run.parameterEnable[10] = 1;
             run.parameterText[10] = "Lot";
             run.parameterValue[10] = "7";
         },
         {},
         "\r\nParameter 1:\tA1\r\nParameter 10:\tLot = 7\r\n\r\nDATE\tTIME\t\r\n",
         "\r\n"},
        {"extreme values",
         "S",
         [](RunRecord& run) {
             run.dataSave[1] = 1;
             run.dataSave[2] = 1;
             run.dataSave[3] = 1;
         },
         {-32768, 0, 32767},
         "\r\n\r\nDATE\tTIME\tData1\tData2\tData3\t\r\n",
         "-32768\t0\t32767\t\r\n"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord run;
        c.setup(run);
        EXPECT_EQ(Joined(OutputHeaderPieces(run, c.sensor)), kTitle + c.sensor + c.header);
        EXPECT_EQ(OutputRowText(run, c.values, kDate, kTime), kDate + "\t" + kTime + "\t" + c.row);
    }
}

// Every value a sensor can send is written in plain decimal, as printf's %d
// writes it.
TEST(OutputFileContent, everyValueIsWrittenInDecimal)
{
    RunRecord run;
    run.dataSave[2] = 1;
    for (int v = -32768; v <= 32767; ++v) {
        std::array<std::int16_t, 16> values{};
        values[1] = static_cast<std::int16_t>(v);
        std::array<char, 16> expected{};
        std::snprintf(expected.data(), expected.size(), "%d", v);
        const std::string row = OutputRowText(run, values, "D", "T");
        if (row != "D\tT\t" + std::string(expected.data()) + "\t\r\n") {
            ADD_FAILURE() << "value " << v << " written as " << row;
            break;
        }
    }
}

TEST(OutputFileContent, headerPiecesAreTitleEachParameterLineAndColumnLine)
{
    RunRecord run;
    ExampleRun(run);
    const std::vector<std::string> pieces = OutputHeaderPieces(run, "Line A");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], kTitle + "Line A");
    EXPECT_EQ(pieces[1], "\r\nParameter 2:\tX12");
    EXPECT_EQ(pieces[2], "\r\nParameter 7:\tBatch = 42");
    EXPECT_EQ(pieces[3], "\r\n\r\nDATE\tTIME\tData1\tData3\t\r\n");
}

TEST(OutputFileContent, clockTextsHaveTheirFixedForms)
{
    const std::regex date(R"(\d\d-\d\d-\d{4})");
    const std::regex time(R"(\d\d:\d\d:\d\d)");
    const ClockTexts now = LocalClockTexts();
    EXPECT_TRUE(std::regex_match(now.date, date)) << now.date;
    EXPECT_TRUE(std::regex_match(now.time, time)) << now.time;
    EXPECT_TRUE(std::regex_match(DateStr(), date)) << DateStr();
    EXPECT_TRUE(std::regex_match(TimeStr(), time)) << TimeStr();
}

// The texts of a moment are kept for its second: moments within one second,
// in the next second, across midnight and before 1970 each get the local
// clock's own texts.
TEST(OutputFileContent, clockTextsOfAMomentAreThoseOfItsLocalSecond)
{
    using namespace std::chrono;
    const QDateTime midnight(QDate(2024, 1, 2), QTime(0, 0));
    const auto at = [](const QDateTime& local, int ms) {
        return system_clock::time_point(milliseconds(local.toMSecsSinceEpoch() + ms));
    };
    const std::pair<system_clock::time_point, std::pair<const char*, const char*>> cases[] = {
        {at(midnight, -1001), {"01-01-2024", "23:59:58"}},
        {at(midnight, -1), {"01-01-2024", "23:59:59"}},
        {at(midnight, -999), {"01-01-2024", "23:59:59"}},
        {at(midnight, 0), {"01-02-2024", "00:00:00"}},
        {at(midnight, 999), {"01-02-2024", "00:00:00"}},
        {at(midnight, 1000), {"01-02-2024", "00:00:01"}},
        {at(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)), 500), {"12-31-1969", "23:59:59"}},
        {at(midnight, 0), {"01-02-2024", "00:00:00"}},
    };
    for (const auto& [moment, texts] : cases) {
        const ClockTexts got = LocalClockTexts(moment);
        EXPECT_EQ(got.date, texts.first);
        EXPECT_EQ(got.time, texts.second);
    }
}

// ---------------------------------------------------------------- writing the file

const std::string kRowStart = R"(\d\d-\d\d-\d{4}\t\d\d:\d\d:\d\d\t)";

// The number of whole rows of the given values text that make up the bytes,
// or -1 when anything else is among them (a torn row, stray bytes).
int CountWholeRows(const std::string& rows, const std::string& valuesText)
{
    const std::regex row(kRowStart + valuesText + "\r\n");
    int count = 0;
    for (auto at = rows.cbegin(); at != rows.cend(); ++count) {
        std::smatch match;
        if (!std::regex_search(at, rows.cend(), match, row, std::regex_constants::match_continuous))
            return -1;
        at = match[0].second;
    }
    return count;
}

TEST_F(OutputFileTest, headerThenRowsReachTheFile)
{
    ExampleRun(TheRunRecord());
    const QString file = path("Line A.dat");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
        ASSERT_TRUE(WriteOutputHeader(out, "Line A"));
    }
    CurrentValues()[0] = 12;
    CurrentValues()[2] = -32768;
    AppendOutputRow(Std(file));
    AppendOutputRow(Std(file));

    const std::string header = Joined(OutputHeaderPieces(TheRunRecord(), "Line A"));
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(CountWholeRows(bytes.substr(header.size()), "12\t-32768\t"), 2) << bytes;
}

TEST_F(OutputFileTest, saveDataFlagOtherThanOneWritesNoRow)
{
    for (const int saveData : {0, 2}) {
        SCOPED_TRACE(saveData);
        ExampleRun(TheRunRecord());
        TheRunRecord().saveData = saveData;
        const QString existing = path("existing.dat");
        WriteBytes(existing, "header\r\n");
        AppendOutputRow(Std(existing));
        EXPECT_EQ(ReadBytes(existing), "header\r\n");

        const QString missing = path("missing.dat");
        AppendOutputRow(Std(missing));
        EXPECT_FALSE(QFile::exists(missing));
    }
}

TEST_F(OutputFileTest, deletedFileIsRecreatedWithRowsOnly)
{
    ExampleRun(TheRunRecord());
    const QString file = path("deleted.dat");
    WriteBytes(file, "header\r\n");
    AppendOutputRow(Std(file));
    ASSERT_TRUE(QFile::remove(file));

    CurrentValues()[0] = 1;
    CurrentValues()[2] = 3;
    AppendOutputRow(Std(file));
    AppendOutputRow(Std(file));
    EXPECT_EQ(CountWholeRows(ReadBytes(file), "1\t3\t"), 2) << ReadBytes(file);
}

TEST_F(OutputFileTest, rowForAnUnopenableFileIsDropped)
{
    ExampleRun(TheRunRecord());
    const QString file = path("no-such-directory/x.dat");
    AppendOutputRow(Std(file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QDir(path("no-such-directory")).exists());
}

// The files kept open between rows are closed when it goes.
struct ClosedAtEnd {
    ClosedAtEnd() = default;
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
    ~ClosedAtEnd() { CloseAppendedFiles(); }
};

// Rows go on to the file the path names, whatever happened to the file that
// took the earlier rows (a file is kept open between rows), and each row is in
// the file as soon as it is appended.
TEST_F(OutputFileTest, rowsFollowThePathWhenTheFileIsRenamedRemovedOrReplaced)
{
    struct Case {
        const char* name;
        std::function<void(const QString& file, const QString& aside)> change;
        std::string atPathBefore; // what the path holds before the second row
        std::string asideAfter;   // what the renamed file holds at the end ("" = none)
    };
    const Case cases[] = {
        {"renamed",
         [](const QString& file, const QString& aside) { ASSERT_TRUE(QFile::rename(file, aside)); },
         "", "A\r\n"},
        {"removed", [](const QString& file, const QString&) { ASSERT_TRUE(QFile::remove(file)); },
         "", ""},
        {"replaced by another file",
         [](const QString& file, const QString& aside) {
             WriteBytes(aside, "other\r\n");
             ASSERT_EQ(::rename(Std(aside).c_str(), Std(file).c_str()), 0);
         },
         "other\r\n", ""},
        {"truncated and written anew",
         [](const QString& file, const QString&) { WriteBytes(file, "header\r\n"); }, "header\r\n",
         ""},
        {"left alone", [](const QString&, const QString&) {}, "A\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("kept.dat");
        const QString aside = path("aside.dat");
        QFile::remove(file);
        QFile::remove(aside);
        const ClosedAtEnd closed;
        std::string error;
        ASSERT_TRUE(AppendWhole(Std(file), "A\r\n", &error)) << error;
        EXPECT_EQ(ReadBytes(file), "A\r\n"); // in the file at once, not in a buffer
        c.change(file, aside);
        ASSERT_TRUE(AppendWhole(Std(file), "B\r\n", &error)) << error;
        EXPECT_EQ(ReadBytes(file), c.atPathBefore + "B\r\n");
        EXPECT_EQ(QFile::exists(aside) ? ReadBytes(aside) : std::string(), c.asideAfter);
    }
}

// A small tmpfs filled up: rows that no longer fit are dropped whole, the file
// holds the header and whole rows only, and rows are appended again once
// there is room.
TEST_F(OutputFileTest, fullDiskLeavesOnlyWholeRows)
{
    const TemporaryMount mount(TemporaryMount::Kind::Tmpfs, QStringLiteral("64k"));
    if (!mount.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root): full disk not tested";
    const QString mountPoint = QString::fromStdString(mount.dir().path());
    const ClosedAtEnd closed; // no file kept open on the mount when it goes

    RunRecord& run = TheRunRecord();
    run.saveData = 1;
    run.dataSave.fill(1);
    CurrentValues().fill(-32768);
    const std::string values = [] {
        std::string text;
        for (int n = 0; n < 16; ++n)
            text += "-32768\t";
        return text;
    }();

    const QString file = mountPoint + QStringLiteral("/full.dat");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
        ASSERT_TRUE(WriteOutputHeader(out, "Full"));
    }
    const std::string header = Joined(OutputHeaderPieces(run, "Full"));
    ASSERT_EQ(ReadBytes(file), header);

    // Take every free block: the data file keeps only the rest of its last block.
    const QString fillerPath = mountPoint + QStringLiteral("/filler");
    {
        QFile filler(fillerPath);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }

    constexpr int kRowsTried = 200; // far more than the rest of one block holds
    for (int i = 0; i < kRowsTried; ++i)
        AppendOutputRow(Std(file));
    std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    const int fitted = CountWholeRows(bytes.substr(header.size()), values);
    EXPECT_GT(fitted, 0);
    EXPECT_LT(fitted, kRowsTried);

    ASSERT_TRUE(QFile::remove(fillerPath));
    AppendOutputRow(Std(file));
    bytes = ReadBytes(file);
    EXPECT_EQ(CountWholeRows(bytes.substr(header.size()), values), fitted + 1);
}

} // namespace
