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
#include <string>

struct EventRecord {
    std::chrono::system_clock::time_point time;
    std::string kind;
    int sensor = 0; // 1 to 8; 0 = none
    std::string detail;
    std::string line; // as written, without its line end
};

// Adds an event: written at once, kept in the latest events, handed to the
// listener. The public way for any part of a program to log what it does.
void AddEvent(const std::string& kind, int sensor, const std::string& detail);
// An event of no kind and no sensor: the text is the whole line.
void LogEvent(const std::string& text);
// The line as it is written for a text, without its line end (now).
std::string EventLine(const std::string& text);
// The text of an event as its line holds it (after the date and time).
std::string EventText(const std::string& kind, int sensor, const std::string& detail);

// The sensor names that event texts show beside the slot numbers.
void SetEventSensorName(int slot, const std::string& name);
// Lines to standard error as well (the recorder: journald keeps them).
void SetEventEcho(bool toStandardError);

// Opens (or reopens, after log rotation) the event file for appending; an
// empty path closes it. False with the reason in error when the file cannot
// be opened.
bool OpenEventFile(const std::string& path, std::string& error);
// Reopens the event file at its path (SIGHUP); failures are written as an event.
void ReopenEventFile();
void CloseEventFile();
// False when a line could not be written whole to the open event file.
bool EventFileWritesWhole();

// The latest events, oldest first; at most kRecentEventLimit.
inline constexpr std::size_t kRecentEventLimit = 10000;
const std::deque<EventRecord>& RecentEvents();
// Events added since the program started (or since ForgetEvents).
std::uint64_t EventCount();
// Writes the events added since count (as EventCount gave it) that are still
// kept to the open event file: those of a run before its file was opened.
void WriteEventsSince(std::uint64_t count);
// Called with every event as it is added; one listener (the event log window).
void SetEventListener(std::function<void(const EventRecord&)> listener);
// Back to no events, no names, no file, no listener (a new program, a test).
void ForgetEvents();

// The link events of the acquisition cycle as events, named by slot and
// sensor name. A run of the same event on a slot is written once, until a
// reading or another event comes between. Bad reply headers and bad payload
// checksums are counted per slot and minute: the first of a minute is
// written at once, the others as one line with their count when the minute
// is over. A sensor that answers again after its link was lost is
// "reconnected", with the time it was away.
class EventLogSink final : public ReadingSink {
public:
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
        std::chrono::steady_clock::time_point since;
        std::uint64_t more = 0; // after the first of the period
    };
    void countBadFrame(const LinkEvent& event);
    void writeCounts(bool all);

    std::array<int, 9> lastKind_{}; // 0 = none since the last reading, else kind + 1
    std::array<std::array<BadFrames, 2>, 9> bad_{};
    std::array<std::chrono::system_clock::time_point, 9> lostAt_{};
    std::array<bool, 9> lost_{};
    double period_ = 60.0;
};
