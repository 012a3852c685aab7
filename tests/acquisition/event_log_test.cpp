// The event log: texts of events, bad frames counted per slot and period
// instead of one line each, a lost link that comes back shown as a
// reconnect, and the events of a run's start written to its file once the
// file opens.
#include "acquisition/events/event_log.h"
#include "core/runtime/clock.h"

#include "support/test_files.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

EventLog& TheLog()
{
    static EventLog log(SystemClock());
    return log;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (const EventRecord& event : TheLog().recent())
        texts.push_back(event.line.substr(event.line.find(' ') + 1));
    return texts;
}

LinkEvent Event(int slot, LinkEventKind kind, std::string detail = {})
{
    LinkEvent event;
    event.slot = slot;
    event.kind = kind;
    event.detail = std::move(detail);
    return event;
}

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override { TheLog().forget(); }
    void TearDown() override { TheLog().forget(); }
};

} // namespace

TEST_F(EventLogTest, textsNameTheSensorKindAndDetail)
{
    TheLog().setSensorName(3, "Pump 1");
    struct Case {
        std::string kind;
        int sensor;
        std::string detail;
        std::string text;
    };
    const Case cases[] = {
        {"link lost", 3, "Sensor is Disconnected",
         "Sensor 3 (Pump 1): link lost: Sensor is Disconnected"},
        {"no reply", 4, "", "Sensor 4: no reply"},
        {"run start", 0, "record mode 2", "run start: record mode 2"},
        {"", 0, "Recording stopped", "Recording stopped"},
        {"publisher", 0, "two\nlines", "publisher: two lines"},
        {"x", 9, "out of range", "x: out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TheLog().text(c.kind, c.sensor, c.detail), c.text);

    TheLog().add("run pause", 0, {});
    ASSERT_EQ(TheLog().recent().size(), 1u);
    const std::string& line = TheLog().recent().back().line;
    // 2026-12-16T19:42:05.123+01:00 run pause
    ASSERT_GT(line.size(), 30u);
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[10], 'T');
    EXPECT_EQ(line[19], '.');
    EXPECT_EQ(line.substr(line.find(' ') + 1), "run pause");
}

// Local time with its offset from UTC, also where that is none.
TEST_F(EventLogTest, timesAreLocalWithTheirOffset)
{
    const QByteArray saved = qgetenv("TZ");
    for (const auto& [zone, offset] :
         {std::pair{"UTC0", "+00:00"}, {"<+0530>-5:30", "+05:30"}, {"<-0330>3:30", "-03:30"}}) {
        qputenv("TZ", zone);
        ::tzset();
        TheLog().add("run pause", 0, {});
        const std::string& line = TheLog().recent().back().line;
        ASSERT_GT(line.size(), 30u);
        EXPECT_EQ(line.substr(23, 7), std::string(offset) + " ") << line;
        const QDateTime written =
            QDateTime::fromString(QString::fromStdString(line.substr(0, 29)), Qt::ISODateWithMs);
        EXPECT_LT(std::abs(written.msecsTo(QDateTime::currentDateTimeUtc())), 60000) << line;
    }
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    ::tzset();
}

// A sensor sending bad frames for a long time gives one line at once and one
// count per period, not one line per frame; other events keep their lines.
TEST_F(EventLogTest, badFramesAreCountedPerPeriod)
{
    EventLogSink sink(TheLog());
    sink.cycleStarts();
    for (int i = 0; i < 500; ++i) {
        sink.takeLinkEvent(Event(2, LinkEventKind::BadPayload));
        sink.takeReading(Reading{2, {}, {}, static_cast<std::uint64_t>(i + 1)});
    }
    sink.takeLinkEvent(Event(2, LinkEventKind::BadHeader));
    sink.takeLinkEvent(Event(5, LinkEventKind::BadHeader));
    sink.catchUp(false); // the period is not over: nothing more
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Sensor 2: bad payload checksum",
                                                 "Sensor 2: bad reply header",
                                                 "Sensor 5: bad reply header"}));

    sink.setCountingPeriod(0.0);
    sink.catchUp(false);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 4u); // slot 5 and slot 2's header had no more
    EXPECT_EQ(texts[3].rfind("Sensor 2: bad payload checksum: 499 more in the last ", 0), 0u)
        << texts[3];
    // A new period starts with a line again.
    sink.takeLinkEvent(Event(2, LinkEventKind::BadPayload));
    EXPECT_EQ(Texts().size(), 5u);
}

TEST_F(EventLogTest, aLostLinkThatAnswersAgainIsAReconnect)
{
    EventLogSink sink(TheLog());
    sink.cycleStarts();
    sink.takeLinkEvent(Event(1, LinkEventKind::Connected, "S1"));
    sink.takeLinkEvent(Event(1, LinkEventKind::Lost, "Sensor is Disconnected"));
    sink.takeLinkEvent(Event(1, LinkEventKind::Lost, "Sensor is Disconnected")); // once
    sink.takeLinkEvent(Event(1, LinkEventKind::Connected, "S1"));
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Sensor 1: connected: S1");
    EXPECT_EQ(texts[1], "Sensor 1: link lost: Sensor is Disconnected");
    EXPECT_EQ(texts[2].rfind("Sensor 1: reconnected: S1, back after ", 0), 0u) << texts[2];

    // Lost when its run ends: the next run's start connects it afresh.
    sink.takeLinkEvent(Event(1, LinkEventKind::Lost, "Sensor is Disconnected"));
    sink.catchUp(true);
    sink.takeLinkEvent(Event(1, LinkEventKind::Connected, "S1"));
    sink.cycleStarts();
    EXPECT_EQ(Texts().back(), "Sensor 1: connected: S1");
}

// Events before the file opens (the connection step of a run) are written
// first, in order; later ones follow; a reopened file is appended to.
TEST_F(EventLogTest, eventsOfTheStartReachTheFileWhenItOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("QuarvelEvents.log").toStdString();
    WriteFileBytes(path, "earlier line\n");
    TheLog().add("before the run", 0, {});
    const std::uint64_t first = TheLog().count();
    TheLog().add("connected", 1, "S1");
    std::string error;
    ASSERT_TRUE(TheLog().openFile(path, error)) << error;
    TheLog().writeSince(first);
    TheLog().add("run start", 0, "record mode 1");
    TheLog().closeFile();
    TheLog().add("after the file", 0, {});

    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.rfind("earlier line\n", 0), 0u);
    EXPECT_EQ(bytes.find("before the run"), std::string::npos);
    const std::size_t connected = bytes.find(" Sensor 1: connected: S1\n");
    const std::size_t start = bytes.find(" run start: record mode 1\n");
    EXPECT_NE(connected, std::string::npos) << bytes;
    EXPECT_NE(start, std::string::npos) << bytes;
    EXPECT_LT(connected, start);
    EXPECT_EQ(bytes.find("after the file"), std::string::npos);
    EXPECT_TRUE(TheLog().fileWritesWhole());

    std::string refused;
    EXPECT_FALSE(TheLog().openFile(dir.filePath("missing/dir/events.log").toStdString(), refused));
    EXPECT_NE(refused.find("Can not open the event file"), std::string::npos);
}
