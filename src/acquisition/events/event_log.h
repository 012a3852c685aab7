// The event log of both programs: what happened during a run (connects,
// losses, reconnects, bad frames, file errors, run start, pause, continue and
// stop, and whatever else a part of the program adds), one event each.
//
// An event has a time, a kind, a sensor slot (0 = none) and a detail. It is
// written as one line: the local date and time (ISO 8601 with milliseconds and
// UTC offset), a blank and the event's text:
//
//   2026-12-16T19:42:05.123+01:00 Sensor 3 (Pump 1): link lost: Sensor is Disconnected
//
// The text is "Sensor N (name): kind: detail" for an event of a sensor (the
// name and the detail left out where empty), "kind: detail" for one of no
// sensor, and the bare detail where the kind is empty. Line breaks inside a
// text become blanks. Lines go to standard error where the program asks for
// it (the recorder does), to the open event file, and into a bounded list of
// the latest events that a window shows.
#pragma once

#include "core/readings/reading_sinks.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class Clock;
class QFile;

struct EventRecord {
    std::chrono::system_clock::time_point time;
    std::string kind;
    int sensor = 0; // 1 to 8; 0 = none
    std::string detail;
    std::string line; // as written, without its line end
};

// The text of an event as its line holds it (after the date and time), with
// the names given for the slots.
std::string EventText(const std::array<std::string, 9>& names, const std::string& kind, int sensor,
                      const std::string& detail);

// The event log of one program (the window's, the recorder's). Its clock
// stamps the events.
class EventLog {
public:
    explicit EventLog(const Clock& clock);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Adds an event: written at once, kept in the latest events, handed to
    // the listener. The public way for any part of a program to log what it
    // does.
    void add(const std::string& kind, int sensor, const std::string& detail);
    // An event of no kind and no sensor: the text is the whole line.
    void log(const std::string& text);
    // The line as it is written for a text, without its line end (now).
    std::string line(const std::string& text) const;
    // The text of an event as its line holds it (after the date and time).
    std::string text(const std::string& kind, int sensor, const std::string& detail) const;

    // The sensor names that event texts show beside the slot numbers.
    void setSensorName(int slot, const std::string& name);
    // Lines to standard error as well (the recorder: journald keeps them).
    void setEcho(bool toStandardError) { echo_ = toStandardError; }

    // Opens (or reopens, after log rotation) the event file for appending; an
    // empty path closes it. False with the reason in error when the file
    // cannot be opened.
    bool openFile(const std::string& path, std::string& error);
    // Reopens the event file at its path (SIGHUP); failures are written as an event.
    void reopenFile();
    void closeFile();
    // False when a line could not be written whole to the open event file.
    bool fileWritesWhole() const { return writesWhole_; }

    // The latest events, oldest first; at most kRecentEventLimit.
    const std::deque<EventRecord>& recent() const { return recent_; }
    // Events added since the log was made (or since forget).
    std::uint64_t count() const { return count_; }
    // Writes the events added since count (as count() gave it) that are
    // still kept to the open event file: those of a run before its file was
    // opened.
    void writeSince(std::uint64_t count);
    // Called with every event as it is added; one listener (the event log window).
    void setListener(std::function<void(const EventRecord&)> listener)
    {
        listener_ = std::move(listener);
    }
    // Back to no events, no names, no file, no listener (echo stays).
    void forget();

    const Clock& clock() const { return clock_; }

private:
    void writeToFile(const std::string& lineWithEnd);

    const Clock& clock_;
    std::string path_;
    std::unique_ptr<QFile> file_;
    bool writesWhole_ = true;
    bool echo_ = false;
    std::array<std::string, 9> names_;
    std::deque<EventRecord> recent_;
    std::uint64_t count_ = 0;
    std::function<void(const EventRecord&)> listener_;
};

// The latest events a log keeps.
inline constexpr std::size_t kRecentEventLimit = 10000;

// The link events of the acquisition cycle as events, named by slot and
// sensor name. A run of the same event on a slot is written once, until a
// reading or another event comes between. Bad reply headers and bad payload
// checksums are counted per slot and minute: the first of a minute is
// written at once, the others as one line with their count when the minute
// is over. A sensor that answers again after its link was lost is
// "reconnected", with the time it was away.
class EventLogSink final : public ReadingSink {
public:
    explicit EventLogSink(EventLog& log) : log_(log) {}
    EventLog& log() { return log_; }

    void setSensorName(int slot, const std::string& name);
    void takeReading(const Reading& reading) override;
    void takeLinkEvent(const LinkEvent& event) override;
    void cycleStarts() override;
    void catchUp(bool final) override;

    static std::string LinkEventText(const LinkEvent& event);
    static std::string LinkEventKindText(LinkEventKind kind);

    // The counting period of bad frames (seconds); tests shorten it.
    void setCountingPeriod(double seconds) { period_ = seconds; }

private:
    struct BadFrames {
        bool counting = false;
        double since = 0.0;     // the log clock's seconds
        std::uint64_t more = 0; // after the first of the period
    };
    void countBadFrame(const LinkEvent& event);
    void writeCounts(bool all);

    EventLog& log_;
    std::array<int, 9> lastKind_{}; // 0 = none since the last reading, else kind + 1
    std::array<std::array<BadFrames, 2>, 9> bad_{};
    std::array<std::chrono::system_clock::time_point, 9> lostAt_{};
    std::array<bool, 9> lost_{};
    double period_ = 60.0;
};
