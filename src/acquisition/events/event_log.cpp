#include "acquisition/events/event_log.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

struct EventLog {
    std::string path;
    std::unique_ptr<QFile> file;
    bool writesWhole = true;
    bool echo = false;
    std::array<std::string, 9> names;
    std::deque<EventRecord> recent;
    std::uint64_t count = 0;
    std::function<void(const EventRecord&)> listener;
};

EventLog& TheEventLog()
{
    static EventLog log;
    return log;
}

std::string Flattened(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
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

std::string TimeText(std::chrono::system_clock::time_point time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

void WriteToFile(const std::string& lineWithEnd)
{
    EventLog& log = TheEventLog();
    if (QFile* file = log.file.get()) {
        const auto size = static_cast<qint64>(lineWithEnd.size());
        if (file->write(lineWithEnd.data(), size) != size)
            log.writesWhole = false;
    }
}

bool ValidSlot(int slot)
{
    return slot >= 1 && slot <= 8;
}

} // namespace

std::string EventText(const std::string& kind, int sensor, const std::string& detail)
{
    std::string text;
    if (ValidSlot(sensor)) {
        text = "Sensor " + std::to_string(sensor);
        const std::string& name = TheEventLog().names[static_cast<std::size_t>(sensor)];
        if (!name.empty())
            text += " (" + name + ")";
        text += ": ";
    }
    text += kind;
    if (!detail.empty())
        text += (kind.empty() ? "" : ": ") + detail;
    return Flattened(text);
}

std::string EventLine(const std::string& text)
{
    return TimeText(std::chrono::system_clock::now()) + " " + Flattened(text);
}

void AddEvent(const std::string& kind, int sensor, const std::string& detail)
{
    EventLog& log = TheEventLog();
    EventRecord event;
    event.time = std::chrono::system_clock::now();
    event.kind = kind;
    event.sensor = ValidSlot(sensor) ? sensor : 0;
    event.detail = detail;
    event.line = TimeText(event.time) + " " + EventText(kind, sensor, detail);

    const std::string line = event.line + "\n";
    if (log.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    WriteToFile(line);
    log.recent.push_back(std::move(event));
    if (log.recent.size() > kRecentEventLimit)
        log.recent.pop_front();
    ++log.count;
    if (log.listener)
        log.listener(log.recent.back());
}

void LogEvent(const std::string& text)
{
    AddEvent({}, 0, text);
}

void SetEventSensorName(int slot, const std::string& name)
{
    if (ValidSlot(slot))
        TheEventLog().names[static_cast<std::size_t>(slot)] = name;
}

void SetEventEcho(bool toStandardError)
{
    TheEventLog().echo = toStandardError;
}

bool OpenEventFile(const std::string& path, std::string& error)
{
    EventLog& log = TheEventLog();
    log.file.reset();
    log.path = path;
    log.writesWhole = true;
    if (path.empty())
        return true;
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = "Can not open the event file " + path + ": " + file->errorString().toStdString();
        return false;
    }
    log.file = std::move(file);
    return true;
}

void ReopenEventFile()
{
    const std::string path = TheEventLog().path;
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
    TheEventLog().file.reset();
    TheEventLog().path.clear();
}

bool EventFileWritesWhole()
{
    return TheEventLog().writesWhole;
}

const std::deque<EventRecord>& RecentEvents()
{
    return TheEventLog().recent;
}

std::uint64_t EventCount()
{
    return TheEventLog().count;
}

void WriteEventsSince(std::uint64_t count)
{
    const EventLog& log = TheEventLog();
    if (count >= log.count)
        return;
    const std::uint64_t wanted = log.count - count;
    const std::size_t kept = log.recent.size();
    const std::size_t first = wanted >= kept ? 0 : kept - static_cast<std::size_t>(wanted);
    for (std::size_t i = first; i < kept; ++i)
        WriteToFile(log.recent[i].line + "\n");
}

void SetEventListener(std::function<void(const EventRecord&)> listener)
{
    TheEventLog().listener = std::move(listener);
}

void ForgetEvents()
{
    EventLog& log = TheEventLog();
    const bool echo = log.echo;
    log = EventLog{};
    log.echo = echo;
}

void EventLogSink::setSensorName(int slot, const std::string& name)
{
    SetEventSensorName(slot, name);
}

void EventLogSink::takeReading(const Reading& reading)
{
    if (ValidSlot(reading.slot))
        lastKind_[static_cast<std::size_t>(reading.slot)] = 0;
}

void EventLogSink::cycleStarts()
{
    lastKind_ = {};
    bad_ = {};
    lost_ = {};
}

std::string EventLogSink::LinkEventKindText(LinkEventKind kind)
{
    switch (kind) {
    case LinkEventKind::Connected: return "connected";
    case LinkEventKind::Lost: return "link lost";
    case LinkEventKind::ReplyMissed: return "no reply";
    case LinkEventKind::BadHeader: return "bad reply header";
    case LinkEventKind::BadPayload: return "bad payload checksum";
    case LinkEventKind::StreamNotStarted: return "stream not started";
    case LinkEventKind::FileError: return "output file error";
    case LinkEventKind::FileResumed: return "output file written again";
    }
    return "event";
}

std::string EventLogSink::LinkEventText(const LinkEvent& event)
{
    const std::string detail = event.detail.empty() ? std::string() : ": " + event.detail;
    return LinkEventKindText(event.kind) + detail;
}

void EventLogSink::takeLinkEvent(const LinkEvent& event)
{
    const bool slotEvent = ValidSlot(event.slot);
    const auto i = static_cast<std::size_t>(slotEvent ? event.slot : 0);
    if (event.kind == LinkEventKind::BadHeader || event.kind == LinkEventKind::BadPayload) {
        if (slotEvent)
            lastKind_[i] = 0;
        countBadFrame(event);
        return;
    }
    if (slotEvent) {
        int& last = lastKind_[i];
        const int kind = static_cast<int>(event.kind) + 1;
        if (last == kind && event.kind != LinkEventKind::Connected)
            return;
        last = kind;
    }
    if (event.kind == LinkEventKind::Lost && slotEvent) {
        lost_[i] = true;
        lostAt_[i] = std::chrono::system_clock::now();
    }
    if (event.kind == LinkEventKind::Connected && slotEvent && lost_[i]) {
        lost_[i] = false;
        const double away =
            std::chrono::duration<double>(std::chrono::system_clock::now() - lostAt_[i]).count();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", away);
        std::string detail = "back after " + std::string(seconds) + " s";
        if (!event.detail.empty())
            detail = event.detail + ", " + detail;
        AddEvent("reconnected", event.slot, detail);
        return;
    }
    AddEvent(LinkEventKindText(event.kind), event.slot, event.detail);
}

void EventLogSink::countBadFrame(const LinkEvent& event)
{
    if (!ValidSlot(event.slot)) {
        AddEvent(LinkEventKindText(event.kind), event.slot, event.detail);
        return;
    }
    BadFrames& bad =
        bad_[static_cast<std::size_t>(event.slot)][event.kind == LinkEventKind::BadHeader ? 0 : 1];
    if (bad.counting) {
        ++bad.more;
        return;
    }
    bad.counting = true;
    bad.since = std::chrono::steady_clock::now();
    bad.more = 0;
    AddEvent(LinkEventKindText(event.kind), event.slot, event.detail);
}

void EventLogSink::writeCounts(bool all)
{
    const auto now = std::chrono::steady_clock::now();
    for (int s = 1; s <= 8; ++s) {
        for (int k = 0; k < 2; ++k) {
            BadFrames& bad = bad_[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
            if (!bad.counting)
                continue;
            const double age = std::chrono::duration<double>(now - bad.since).count();
            if (!all && age < period_)
                continue;
            if (bad.more > 0) {
                const LinkEventKind kind =
                    k == 0 ? LinkEventKind::BadHeader : LinkEventKind::BadPayload;
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%.0f", age);
                AddEvent(LinkEventKindText(kind), s,
                         std::to_string(bad.more) + " more in the last " + seconds + " s");
            }
            bad = BadFrames{};
        }
    }
}

void EventLogSink::catchUp(bool final)
{
    writeCounts(final);
    // A sensor lost when a run ends is connected afresh by the next run's
    // start, not reconnected: its connection step comes before that run's cycle.
    if (final)
        lost_ = {};
}
