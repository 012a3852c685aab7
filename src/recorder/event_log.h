// The recorder's events: one line each, the local date and time and the
// text, on standard error (journald keeps them) and, with --events, appended
// to a file as well. Line breaks inside a text become blanks.
#pragma once

#include "core/readings/reading_sinks.h"

#include <array>
#include <string>

// Opens (or reopens, after log rotation) the event file; an empty path
// closes it. False with the reason in error when the file cannot be opened.
bool OpenEventFile(const std::string& path, std::string& error);
// Reopens the event file at its path (SIGHUP); failures are written as an event.
void ReopenEventFile();
void CloseEventFile();

void LogEvent(const std::string& text);
// The line as it is written, without its line end.
std::string EventLine(const std::string& text);

// The link events of the acquisition cycle as event lines, named by slot and
// sensor name. A run of the same event on a slot is written once, until a
// reading or another event comes between.
class EventLogSink final : public ReadingSink {
public:
    void setSensorName(int slot, const std::string& name);
    void takeReading(const Reading& reading) override;
    void takeLinkEvent(const LinkEvent& event) override;
    void cycleStarts() override;

    static std::string LinkEventText(const LinkEvent& event);

private:
    std::string slotName(int slot) const;

    std::array<std::string, 9> names_;
    std::array<int, 9> lastKind_{}; // 0 = none since the last reading, else kind + 1
};
