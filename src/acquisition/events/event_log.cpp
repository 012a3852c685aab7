/*
 * Builds event lines and sends them on. EventLog stamps each event with its clock, flattens its
 * text, echoes it to standard error when asked, appends it to the unbuffered event file, keeps it
 * in a bounded deque and hands it to the listener. EventLogSink turns link events into EventLog
 * entries through per-slot state (last kind, loss time, bad-frame counters) that cycleStarts
 * clears and catchUp flushes. The nine-entry slot arrays are indexed by slot 1 to 8 directly;
 * index 0 stands for no sensor.
 */
#include "acquisition/events/event_log.h"

#include "core/runtime/clock.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Blanks just before a break are dropped and the break becomes one blank, so "a \r\nb" gives "a
// b": the '\r' and the '\n' each trim back to "a" and add a single blank.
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
    // The offset always as +hh:mm (Qt writes "Z" for UTC, which reads as not local).
    const int offset = local.offsetFromUtc();
    // The hours get a leading zero below 600 minutes. An offset of 5400 s gives 90 minutes and
    // "+01:30"; -18000 s gives 300 minutes and "-05:00".
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toStdString() +
           (offset < 0 ? '-' : '+') + (minutes / 600 == 0 ? "0" : "") +
           std::to_string(minutes / 60) + ":" + (minutes % 60 < 10 ? "0" : "") +
           std::to_string(minutes % 60);
}

bool ValidSlot(int slot)
{
    return slot >= 1 && slot <= 8;
}

} // namespace

// The sensor name is used only for slots 1 to 8. An empty kind leaves no ": " before the detail,
// and the whole text is flattened, so a name or detail with line breaks still yields one line.
std::string EventText(const std::array<std::string, 9>& names, const std::string& kind, int sensor,
                      const std::string& detail)
{
    std::string text;
    if (ValidSlot(sensor)) {
        text = "Sensor " + std::to_string(sensor);
        const std::string& name = names[static_cast<std::size_t>(sensor)];
        if (!name.empty())
            text += " (" + name + ")";
        text += ": ";
    }
    text += kind;
    if (!detail.empty())
        text += (kind.empty() ? "" : ": ") + detail;
    return Flattened(text);
}

EventLog::EventLog(const Clock& clock) : clock_(clock) {}

EventLog::~EventLog() = default;

// With no file open, nothing is written. A short write only clears writesWhole_, which stays false
// until openFile or forget sets it again.
void EventLog::writeToFile(const std::string& lineWithEnd)
{
    if (QFile* file = file_.get()) {
        const auto size = static_cast<qint64>(lineWithEnd.size());
        if (file->write(lineWithEnd.data(), size) != size)
            writesWhole_ = false;
    }
}

std::string EventLog::text(const std::string& kind, int sensor, const std::string& detail) const
{
    return EventText(names_, kind, sensor, detail);
}

std::string EventLog::line(const std::string& text) const
{
    return TimeText(clock_.now()) + " " + Flattened(text);
}

void EventLog::add(const std::string& kind, int sensor, const std::string& detail)
{
    EventRecord event;
    event.time = clock_.now();
    event.kind = kind;
    // A sensor outside 1 to 8 is stored as 0. text() leaves the sensor prefix out for it as well.
    event.sensor = ValidSlot(sensor) ? sensor : 0;
    event.detail = detail;
    event.line = TimeText(event.time) + " " + text(kind, sensor, detail);

    // One string with its line end goes to standard error and to the file, so both get the same
    // bytes.
    const std::string lineWithEnd = event.line + "\n";
    if (echo_) {
        std::fwrite(lineWithEnd.data(), 1, lineWithEnd.size(), stderr);
        std::fflush(stderr);
    }
    writeToFile(lineWithEnd);
    recent_.push_back(std::move(event));
    // The oldest event is dropped past kRecentEventLimit, while count_ keeps rising; writeSince
    // relies on that difference.
    if (recent_.size() > kRecentEventLimit)
        recent_.pop_front();
    ++count_;
    // The listener is called last, with the record as kept in the deque.
    if (listener_)
        listener_(recent_.back());
}

void EventLog::log(const std::string& text)
{
    add({}, 0, text);
}

void EventLog::setSensorName(int slot, const std::string& name)
{
    if (ValidSlot(slot))
        names_[static_cast<std::size_t>(slot)] = name;
}

bool EventLog::openFile(const std::string& path, std::string& error)
{
    // The old file is closed and path_ set before the open, so a failed open leaves no file but
    // keeps the path for reopenFile.
    file_.reset();
    path_ = path;
    writesWhole_ = true;
    if (path.empty())
        return true;
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = "Can not open the event file " + path + ": " + file->errorString().toStdString();
        return false;
    }
    file_ = std::move(file);
    return true;
}

void EventLog::reopenFile()
{
    const std::string path = path_;
    if (path.empty())
        return;
    std::string error;
    // The result is logged after the attempt, so on success the line also reaches the reopened
    // file.
    if (openFile(path, error))
        log("Event file reopened: " + path);
    else
        log(error);
}

void EventLog::closeFile()
{
    file_.reset();
    path_.clear();
}

void EventLog::writeSince(std::uint64_t count)
{
    if (count >= count_)
        return;
    // With count_ 120 and count 100, wanted is 20 and only the last 20 kept lines are written. If
    // wanted exceeds what is kept, every kept line is written.
    const std::uint64_t wanted = count_ - count;
    const std::size_t kept = recent_.size();
    const std::size_t first = wanted >= kept ? 0 : kept - static_cast<std::size_t>(wanted);
    for (std::size_t i = first; i < kept; ++i)
        writeToFile(recent_[i].line + "\n");
}

void EventLog::forget()
{
    closeFile();
    // Echo and the clock are left as they are.
    writesWhole_ = true;
    names_ = {};
    recent_.clear();
    count_ = 0;
    listener_ = nullptr;
}

void EventLogSink::setSensorName(int slot, const std::string& name)
{
    log_.setSensorName(slot, name);
}

void EventLogSink::takeReading(const Reading& reading)
{
    // A reading clears the slot's last kind, so the next repeat of an event is logged again.
    if (ValidSlot(reading.slot))
        lastKind_[static_cast<std::size_t>(reading.slot)] = 0;
}

void EventLogSink::cycleStarts()
{
    // Pending bad-frame counts are dropped unwritten. lostAt_ is left as it is, since it is read
    // only while lost_ is set.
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
    case LinkEventKind::FileReplaced: return "output file replaced";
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
    // A bad frame also clears the last kind, so it never hides a later repeat of another event.
    if (event.kind == LinkEventKind::BadHeader || event.kind == LinkEventKind::BadPayload) {
        if (slotEvent)
            lastKind_[i] = 0;
        countBadFrame(event);
        return;
    }
    if (slotEvent) {
        int& last = lastKind_[i];
        // Plus one keeps 0 free for "none". Connected is never suppressed as a repeat.
        const int kind = static_cast<int>(event.kind) + 1;
        if (last == kind && event.kind != LinkEventKind::Connected)
            return;
        last = kind;
    }
    if (event.kind == LinkEventKind::Lost && slotEvent) {
        lost_[i] = true;
        lostAt_[i] = event.time;
    }
    if (event.kind == LinkEventKind::Connected && slotEvent && lost_[i]) {
        lost_[i] = false;
        // A link lost 12.04 s before the reconnect gives "back after 12.0 s", with any detail of
        // the event placed before it.
        const double away = std::chrono::duration<double>(event.time - lostAt_[i]).count();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", away);
        std::string detail = "back after " + std::string(seconds) + " s";
        if (!event.detail.empty())
            detail = event.detail + ", " + detail;
        log_.add("reconnected", event.slot, detail);
        return;
    }
    log_.add(LinkEventKindText(event.kind), event.slot, event.detail);
}

void EventLogSink::countBadFrame(const LinkEvent& event)
{
    // Without a valid slot there is no counter, so each such event is logged.
    if (!ValidSlot(event.slot)) {
        log_.add(LinkEventKindText(event.kind), event.slot, event.detail);
        return;
    }
    // Counter 0 counts bad headers, counter 1 bad payloads. The first frame of a period is logged
    // and the later ones are only counted.
    BadFrames& bad =
        bad_[static_cast<std::size_t>(event.slot)][event.kind == LinkEventKind::BadHeader ? 0 : 1];
    if (bad.counting) {
        ++bad.more;
        return;
    }
    bad.counting = true;
    bad.since = log_.clock().seconds();
    bad.more = 0;
    log_.add(LinkEventKindText(event.kind), event.slot, event.detail);
}

void EventLogSink::writeCounts(bool all)
{
    const double now = log_.clock().seconds();
    for (int s = 1; s <= 8; ++s) {
        for (int k = 0; k < 2; ++k) {
            BadFrames& bad = bad_[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
            if (!bad.counting)
                continue;
            const double age = now - bad.since;
            // With the first bad frame at 100 s, a period of 60 and now at 165, age is 65 and 7
            // more give "7 more in the last 65 s". The reset then lets the next bad frame be
            // logged at once.
            if (!all && age < period_)
                continue;
            if (bad.more > 0) {
                const LinkEventKind kind =
                    k == 0 ? LinkEventKind::BadHeader : LinkEventKind::BadPayload;
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%.0f", age);
                log_.add(LinkEventKindText(kind), s,
                         std::to_string(bad.more) + " more in the last " + seconds + " s");
            }
            bad = BadFrames{};
        }
    }
}

void EventLogSink::catchUp(bool final)
{
    // A final catch-up writes every open counter, whatever its age.
    writeCounts(final);
    // A sensor lost when a run ends is connected afresh by the next run's
    // start, not reconnected: its connection step comes before that run's cycle.
    if (final)
        lost_ = {};
}
