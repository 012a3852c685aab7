/*
 * Writes timestamped, single-line events to standard error and, while a file is open, appends the
 * same line to it. The event file lives in one process-wide record of path and handle, which
 * OpenEventFile, ReopenEventFile, CloseEventFile and LogEvent share. EventLogSink turns link
 * events into such lines, naming slot and sensor, and remembers per slot the last event kind
 * written, so repeats are dropped until a reading or a new cycle clears it.
 */
#include "recorder/event_log.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

struct EventFile {
    std::string path;
    std::unique_ptr<QFile> file;
};

EventFile& TheEventFile()
{
    // A function-local static: created on first use and shared by every call in the process.
    static EventFile events;
    return events;
}

std::string Flattened(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Blanks before a break are trimmed first, so "a \r\nb" becomes "a b": a CRLF pair and the
        // spaces before it collapse into one blank.
        if (c == '\n' || c == '\r') {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace

std::string EventLine(const std::string& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Converting to a fixed offset makes the ISO text carry the numeric UTC offset, e.g. "+02:00".
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString() +
           " " + Flattened(text);
}

bool OpenEventFile(const std::string& path, std::string& error)
{
    EventFile& events = TheEventFile();
    // The old handle is closed before the new open, and the path is stored even when opening
    // fails, so a later ReopenEventFile tries it again.
    events.file.reset();
    events.path = path;
    if (path.empty())
        return true;
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = "Can not open the event file " + path + ": " + file->errorString().toStdString();
        return false;
    }
    events.file = std::move(file);
    return true;
}

void ReopenEventFile()
{
    // Copied, since OpenEventFile reassigns the stored path it would otherwise be handed by
    // reference.
    const std::string path = TheEventFile().path;
    if (path.empty())
        return;
    std::string error;
    if (OpenEventFile(path, error))
        LogEvent("Event file reopened: " + path);
    else
        LogEvent(error);
}

void CloseEventFile()
{
    TheEventFile().file.reset();
    TheEventFile().path.clear();
}

void LogEvent(const std::string& text)
{
    const std::string line = EventLine(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Standard error gets every line, flushed each time; the file gets it only while one is open.
    if (QFile* file = TheEventFile().file.get())
        file->write(line.data(), static_cast<qint64>(line.size()));
}

void EventLogSink::setSensorName(int slot, const std::string& name)
{
    if (slot >= 1 && slot <= 8)
        names_[static_cast<std::size_t>(slot)] = name;
}

std::string EventLogSink::slotName(int slot) const
{
    std::string text = "Sensor " + std::to_string(slot);
    if (slot >= 1 && slot <= 8 && !names_[static_cast<std::size_t>(slot)].empty())
        text += " (" + names_[static_cast<std::size_t>(slot)] + ")";
    return text;
}

void EventLogSink::takeReading(const Reading& reading)
{
    // A reading clears the slot's last kind, so the next link event on it is written again.
    if (reading.slot >= 1 && reading.slot <= 8)
        lastKind_[static_cast<std::size_t>(reading.slot)] = 0;
}

void EventLogSink::cycleStarts()
{
    // A new cycle clears every slot, so each event is written at least once per cycle.
    lastKind_ = {};
}

std::string EventLogSink::LinkEventText(const LinkEvent& event)
{
    const std::string detail = event.detail.empty() ? std::string() : ": " + event.detail;
    switch (event.kind) {
    case LinkEventKind::Connected: return "connected" + detail;
    case LinkEventKind::Lost: return "link lost" + detail;
    case LinkEventKind::ReplyMissed: return "no reply" + detail;
    case LinkEventKind::BadHeader: return "bad reply header" + detail;
    case LinkEventKind::BadPayload: return "bad payload checksum" + detail;
    case LinkEventKind::StreamNotStarted: return "stream not started" + detail;
    case LinkEventKind::FileError: return "output file error" + detail;
    case LinkEventKind::FileResumed: return "output file written again" + detail;
    }
    // Reached only for a kind value the switch does not name.
    return "event" + detail;
}

void EventLogSink::takeLinkEvent(const LinkEvent& event)
{
    if (event.slot >= 1 && event.slot <= 8) {
        int& last = lastKind_[static_cast<std::size_t>(event.slot)];
        // Shifted by one so that 0 stays free for "none"; Connected is written every time, and
        // events on slots outside 1 to 8 are never held back. E.g. Lost, Lost, Lost on slot 2 is
        // written once, then again after a reading.
        const int kind = static_cast<int>(event.kind) + 1;
        if (last == kind && event.kind != LinkEventKind::Connected)
            return;
        last = kind;
    }
    LogEvent(slotName(event.slot) + ": " + LinkEventText(event));
}
