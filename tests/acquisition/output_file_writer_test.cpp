// The output file writer sink when the file stops taking rows (a full disk, a
// read-only file system, a deleted directory): the rows wait in memory, in
// order, and reach the file when it takes rows again; the trouble is told once
// per episode through link events; what cannot be written is counted.
#include "acquisition/output_file.h"
#include "acquisition/pending_rows.h"
#include "acquisition/run_state.h"
#include "core/output/output_format.h"
#include "core/output/run_record.h"
#include "core/readings/reading_sinks.h"
#include "support/test_files.h"
#include "support/test_session.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class EventLog final : public ReadingSink {
public:
    void takeReading(const Reading&) override {}
    void takeLinkEvent(const LinkEvent& event) override { events.push_back(event); }
    std::vector<LinkEvent> events;
};

// The first value of every row after the header (or of every line when the
// file has no header), -1 for a line that is not a whole row.
std::vector<int> FirstValues(const std::string& path)
{
    std::string bytes = ReadFileBytes(path);
    const std::size_t titles = bytes.find("DATE\tTIME\t");
    if (titles != std::string::npos)
        bytes = bytes.substr(bytes.find("\r\n", titles) + 2);
    std::vector<int> values;
    for (const std::string& line : CrLfLines(bytes)) {
        const std::size_t at = line.find('\t', line.find('\t') + 1);
        const bool whole = line.size() > 20 && at == 19 && line.back() == '\t' &&
                           std::count(line.begin(), line.end(), '\t') == 18;
        values.push_back(whole ? std::stoi(line.substr(20)) : -1);
    }
    if (!bytes.empty() && bytes.substr(bytes.size() - 2) != "\r\n")
        values.push_back(-1); // a torn last row
    return values;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> values;
    for (int n = from; n < to; ++n)
        values.push_back(n);
    return values;
}

class OutputFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAcquisitionState();
        RunRecord& run = TheRunRecord();
        run.saveData = 1;
        run.dataSave.fill(1);
        TestSession().sinks().attach(TestSession().outputFiles());
        TestSession().sinks().attach(log_);
        TestSession().sinks().start();
    }
    void TearDown() override
    {
        TestSession().sinks().detachAll();
        ResetAcquisitionState();
    }

    static void UseFile(const std::string& path, bool withHeader)
    {
        TheRunRecord().outputFilePath[1] = path;
        TheRunRecord().sensorName[1] = "Sensor 1";
        if (!withHeader)
            return;
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_TRUE(WriteOutputHeader(file, "Sensor 1"));
    }
    // Readings n = from .. to - 1 of slot 1, value 1 = n.
    static void Feed(int from, int to)
    {
        for (int n = from; n < to; ++n) {
            Reading reading;
            reading.slot = 1;
            reading.values.fill(-32768); // long rows: the last block of a full disk fills soon
            reading.values[0] = static_cast<std::int16_t>(n);
            reading.time = std::chrono::system_clock::now();
            reading.sequence = static_cast<std::uint64_t>(n + 1);
            TestSession().sinks().publishReading(reading);
        }
    }
    std::vector<LinkEvent> eventsOf(LinkEventKind kind) const
    {
        std::vector<LinkEvent> found;
        for (const LinkEvent& e : log_.events)
            if (e.kind == kind)
                found.push_back(e);
        return found;
    }

    EventLog log_;
};

struct FilesClosedAtEnd {
    FilesClosedAtEnd() = default;
    FilesClosedAtEnd(const FilesClosedAtEnd&) = delete;
    FilesClosedAtEnd& operator=(const FilesClosedAtEnd&) = delete;
    ~FilesClosedAtEnd() { CloseAppendedFiles(); }
};

struct Trouble {
    const char* name;
    TemporaryMount::Kind mountKind;
    const char* reason; // what the operator is told
    bool rowsKept;      // the file that takes the rows again holds the rows before (else: a new
                        // file, beginning with the header)
    std::function<void(const TemporaryMount&)> fail;
    std::function<void(const TemporaryMount&)> mend;
};

std::string OutDir(const TemporaryMount& m)
{
    return m.dir().file("out");
}

// Rows 0..9 are written, the file fails for rows 10..59 (the full disk after
// the rest of its last block), rows 60..69 come while the waiting rows are
// still there, and the next retry writes them all in order: one FileError,
// one FileResumed, no row lost, no torn row.
TEST_F(OutputFileWriterTest, rowsWaitWhileTheFileFailsAndFollowInOrder)
{
    const Trouble cases[] = {
        {"full disk", TemporaryMount::Kind::Tmpfs, "No space left on device", true,
         [](const TemporaryMount& m) { m.fill(); },
         [](const TemporaryMount& m) {
             QFile::remove(QString::fromStdString(m.dir().file("filling")));
         }},
        {"read-only file system", TemporaryMount::Kind::SelfBind, "Read-only file system", true,
         [](const TemporaryMount& m) {
             // The kernel refuses to make a mount read-only while a file on
             // it is open for writing (a file system that fails goes
             // read-only all the same): the writer's kept file is closed first.
             CloseAppendedFiles();
             ASSERT_TRUE(m.makeReadOnly());
         },
         [](const TemporaryMount& m) { ASSERT_TRUE(m.makeWritable()); }},
        {"deleted directory", TemporaryMount::Kind::SelfBind, "No such file or directory", false,
         [](const TemporaryMount& m) {
             ASSERT_TRUE(QDir(QString::fromStdString(OutDir(m))).removeRecursively());
         },
         [](const TemporaryMount& m) {
             ASSERT_TRUE(QDir().mkpath(QString::fromStdString(OutDir(m))));
         }},
    };
    for (const Trouble& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryMount mount(c.mountKind, QStringLiteral("64k"));
        SKIP_UNLESS_MOUNTED(mount);
        const FilesClosedAtEnd closed; // none kept open on the mount when it goes
        log_.events.clear();
        TestSession().sinks().start();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(OutDir(mount))));
        const std::string file = OutDir(mount) + "/s1.dat";
        UseFile(file, true);

        Feed(0, 10);
        TestSession().sinks().catchUp(
            false); // the rows between two catch-ups are written at the second
        EXPECT_EQ(FirstValues(file), Range(0, 10));
        c.fail(mount);
        Feed(10, 60);
        TestSession().sinks().catchUp(false);
        ASSERT_EQ(eventsOf(LinkEventKind::FileError).size(), 1u);
        EXPECT_EQ(eventsOf(LinkEventKind::FileError)[0].detail, FileErrorText(c.reason));
        EXPECT_EQ(eventsOf(LinkEventKind::FileError)[0].slot, 1);

        c.mend(mount);
        Feed(60, 70);
        EXPECT_TRUE(eventsOf(LinkEventKind::FileResumed).empty()) << "rows still wait";
        TestClock().advance(0.3); // the retry period
        TestSession().sinks().catchUp(false);
        ASSERT_EQ(eventsOf(LinkEventKind::FileResumed).size(), 1u);
        EXPECT_EQ(eventsOf(LinkEventKind::FileResumed)[0].detail, FileResumedText(0));
        Feed(70, 71);
        TestSession().sinks().catchUp(false);
        EXPECT_EQ(FirstValues(file), Range(c.rowsKept ? 0 : 10, 71));
        EXPECT_EQ(ReadFileBytes(file).rfind("\tData Monitoring Results", 0), 0u);
        EXPECT_EQ(eventsOf(LinkEventKind::FileError).size(), 1u);
        EXPECT_EQ(TestSession().outputFiles().troubleOf(1).episodes, 1);
        EXPECT_EQ(TestSession().outputFiles().troubleOf(1).rowsLost, 0u);
    }
}

// The file is renamed (rotated), rotated with a new empty file in its place,
// removed, or emptied in place under the run: the rows go on in the file at
// the path, which begins with the run's header (the bytes a new file gets),
// and the change is told once, naming the path.
TEST_F(OutputFileWriterTest, aFileMovedOrEmptiedUnderTheRunGoesOnAfterTheHeader)
{
    struct Case {
        const char* name;
        std::function<void(const QString& file)> change;
        bool keptAside; // the earlier rows are in file.1
    };
    const Case cases[] = {
        {"renamed", [](const QString& f) { ASSERT_TRUE(QFile::rename(f, f + ".1")); }, true},
        {"renamed, an empty file made in its place",
         [](const QString& f) {
             ASSERT_TRUE(QFile::rename(f, f + ".1"));
             WriteFileBytes(f.toStdString(), "");
         },
         true},
        {"removed", [](const QString& f) { ASSERT_TRUE(QFile::remove(f)); }, false},
        {"emptied in place", [](const QString& f) { ASSERT_TRUE(QFile::resize(f, 0)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory dir;
        const FilesClosedAtEnd closed;
        log_.events.clear();
        TestSession().sinks().start();
        const std::string file = dir.file("s1.dat");
        UseFile(file, true);
        Feed(0, 10);
        TestSession().sinks().catchUp(false);
        c.change(QString::fromStdString(file));
        Feed(10, 20);
        TestSession().sinks().catchUp(false);
        Feed(20, 25);
        TestSession().sinks().catchUp(false);

        std::string header;
        for (const std::string& piece : OutputHeaderPieces(TheRunRecord(), "Sensor 1"))
            header += piece;
        EXPECT_EQ(ReadFileBytes(file).substr(0, header.size()), header);
        EXPECT_EQ(FirstValues(file), Range(10, 25));
        if (c.keptAside) {
            EXPECT_EQ(FirstValues(file + ".1"), Range(0, 10));
        }
        const std::vector<LinkEvent> told = eventsOf(LinkEventKind::FileReplaced);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].slot, 1);
        EXPECT_NE(told[0].detail.find(file), std::string::npos) << told[0].detail;
        EXPECT_TRUE(eventsOf(LinkEventKind::FileError).empty());
    }
}

// Rows that still wait when the cycle ends are given up and counted; a new
// cycle starts without them.
TEST_F(OutputFileWriterTest, rowsStillWaitingAtTheEndAreCountedAsLost)
{
    const TemporaryDirectory dir;
    UseFile(dir.file("missing/s1.dat"), false);
    Feed(0, 5);
    TestSession().sinks().catchUp(true);
    EXPECT_EQ(TestSession().outputFiles().troubleOf(1).episodes, 1);
    EXPECT_EQ(TestSession().outputFiles().troubleOf(1).rowsLost, 5u);
    EXPECT_TRUE(eventsOf(LinkEventKind::FileResumed).empty());
    TestSession().sinks().start();
    EXPECT_EQ(TestSession().outputFiles().troubleOf(1).rowsLost, 0u);
}

TEST(PendingRows, rowsKeepTheirOrderPerSlotAndTheBoundDropsTheNewest)
{
    const std::string row0 = "row 0\r\n";
    PendingRows rows(3 * PendingRows::cost(row0));
    EXPECT_TRUE(rows.add(1, row0));
    EXPECT_TRUE(rows.add(1, "row 1\r\n"));
    EXPECT_TRUE(rows.add(2, "row A\r\n"));
    EXPECT_FALSE(rows.add(1, "row 2\r\n"));
    EXPECT_FALSE(rows.add(9, "no slot 9\r\n"));
    EXPECT_EQ(rows.dropped(1), 1u);
    EXPECT_EQ(rows.bytes(), rows.limit());

    std::size_t count = 0;
    EXPECT_EQ(rows.front(1, 1000, count), "row 0\r\nrow 1\r\n");
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(rows.front(1, 1, count), "row 0\r\n"); // at least one row
    EXPECT_EQ(count, 1u);
    rows.pop(1, 1);
    EXPECT_TRUE(rows.add(1, "row 3\r\n"));
    EXPECT_EQ(rows.front(1, 1000, count), "row 1\r\nrow 3\r\n");
    EXPECT_EQ(rows.front(2, 1000, count), "row A\r\n");

    rows.discard(2);
    EXPECT_TRUE(rows.empty(2));
    EXPECT_EQ(rows.dropped(2), 1u);
    rows.clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.bytes(), 0u);
    EXPECT_EQ(rows.dropped(1), 0u);
    EXPECT_EQ(PendingRows().limit(), 64u * 1024u * 1024u);
}

} // namespace
