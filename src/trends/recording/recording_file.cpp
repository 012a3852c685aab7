/*
 * Reads a tab-separated monitoring file into a Recording. The header is scanned for title, sensor,
 * parameter and column lines, and the rows after it are cut at line ends into up to one piece per
 * thread and started mebibyte. Each piece parses its lines straight into shared time and value
 * arrays sized for a row per line. Join then closes the gaps left by lines that were not rows and
 * numbers problems from the file's start, Spread turns seconds into milliseconds, and a
 * MinMaxLevels is built per channel.
 */
#include "trends/recording/recording_file.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <thread>

namespace trends {

namespace {

constexpr std::string_view kTitle = "\tData Monitoring Results";
constexpr std::string_view kSensor = "Sensor:\t";
constexpr std::string_view kParameter = "Parameter ";
constexpr std::string_view kColumns = "DATE\tTIME\t";
// Lines looked at for the header before the rows are taken to begin.
constexpr int kHeaderLinesAtMost = 40;

// One line of `bytes` from `at`: its text without the line end, and
// whether it had one.
struct Line {
    std::string_view text;
    bool ended = false;
};

// next is set just past the '\n', or to the end when the last line has none. A trailing '\r' is
// dropped, so CRLF lines read the same.
Line LineAt(std::string_view bytes, std::size_t at, std::size_t& next)
{
    const std::size_t end = bytes.find('\n', at);
    Line line;
    if (end == std::string_view::npos) {
        line.text = bytes.substr(at);
        next = bytes.size();
    } else {
        line.text = bytes.substr(at, end - at);
        line.ended = true;
        next = end + 1;
    }
    if (!line.text.empty() && line.text.back() == '\r')
        line.text.remove_suffix(1);
    return line;
}

// Reads n decimal digits starting at `at`, giving false on any non-digit. The caller must keep at
// + n inside s.
bool Digits(std::string_view s, std::size_t at, std::size_t n, int& value)
{
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Seconds since the epoch of local dates and times, each day's midnight
// looked up once; a day on which the offset from UTC changes is looked up
// second by second.
class LocalClock {
public:
    bool seconds(std::string_view date, std::string_view time, std::int64_t& out)
    {
        int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
        // The date is MM-DD-YYYY and the time HH:MM:SS. Seconds up to 60 let a leap second
        // through.
        if (date[2] != '-' || date[5] != '-' || time[2] != ':' || time[5] != ':' ||
            !Digits(date, 0, 2, mo) || !Digits(date, 3, 2, d) || !Digits(date, 6, 4, y) ||
            !Digits(time, 0, 2, h) || !Digits(time, 3, 2, mi) || !Digits(time, 6, 2, s) || h > 23 ||
            mi > 59 || s > 60)
            return false;
        // One int per calendar day: month 3, day 7 of year Y gives Y * 10000 + 307. The Qt lookups
        // therefore run only when the day changes between rows.
        const int key = (y * 100 + mo) * 100 + d;
        if (key != dayKey_) {
            const QDate day(y, mo, d);
            if (!day.isValid())
                return false;
            dayKey_ = key;
            const QDateTime midnight(day, QTime(0, 0));
            midnight_ = midnight.toSecsSinceEpoch();
            // Equal offsets at 00:00 and 23:59:59 mean the offset did not change that day, so
            // plain arithmetic from midnight holds.
            steady_ = midnight.offsetFromUtc() == QDateTime(day, QTime(23, 59, 59)).offsetFromUtc();
        }
        if (steady_) {
            out = midnight_ + h * 3600 + mi * 60 + s;
            return true;
        }
        // QTime rejects second 60, so a leap second is read as 59 on such a day.
        out = QDateTime(QDate(y, mo, d), QTime(h, mi, std::min(s, 59))).toSecsSinceEpoch();
        return true;
    }

private:
    int dayKey_ = -1;
    std::int64_t midnight_ = 0;
    bool steady_ = true;
};

// The rows of one piece of the file, read on a thread of its own straight
// into the recording's arrays, from row `first` on (room for a row per line).
struct Piece {
    std::string_view bytes;
    bool last = false;
    std::size_t columns = 0;
    std::uint64_t lines = 0; // lines in the piece
    std::size_t first = 0;   // the piece's first row in the recording
    std::size_t rows = 0;    // rows read
    std::int64_t* seconds = nullptr;
    std::vector<std::int16_t*> out; // per column
    // Counts every lost line in this piece, while problems keeps at most Recording::kProblemsKept
    // of them.
    std::uint64_t unread = 0;
    std::vector<RecordingProblem> problems; // lines counted from the piece's start

    // This matches the lines read() walks: one per '\n', plus an unended last line. The room made
    // from it therefore fits every row.
    std::size_t lineEnds() const
    {
        const auto n = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        return n + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
    }

    void problem(std::uint64_t line, std::string what)
    {
        ++unread;
        if (problems.size() < Recording::kProblemsKept)
            problems.push_back({line, std::move(what)});
    }

    // "" when the line is a whole row, else what is wrong with it.
    const char* row(std::string_view t, LocalClock& clock)
    {
        // A row is date, tab, time, tab, then values that each end in a tab.
        if (t.size() < 20 || t[10] != '\t' || t[19] != '\t')
            return "not a row (no date and time)";
        std::int64_t sec = 0;
        if (!clock.seconds(t.substr(0, 10), t.substr(11, 8), sec))
            return "not a row (no valid date and time)";
        // at_row only moves once a row is whole, so values written by a row that then fails are
        // overwritten by the next row.
        const std::size_t at_row = first + rows;
        std::size_t at = 20;
        std::size_t n = 0;
        while (at < t.size()) {
            bool negative = false;
            if (t[at] == '-') {
                negative = true;
                ++at;
            }
            int v = 0;
            std::size_t digits = 0;
            // Six digits are read at most, so that a sixth is seen and rejected; five digits keep
            // v within an int.
            while (at < t.size() && t[at] >= '0' && t[at] <= '9' && digits < 6) {
                v = v * 10 + (t[at] - '0');
                ++at;
                ++digits;
            }
            // Every value, the last included, must be followed by a tab. A lone '-' has no digits
            // and counts as damaged.
            if (digits == 0 || digits > 5 || at >= t.size() || t[at] != '\t')
                return "damaged value";
            ++at;
            if (negative)
                v = -v;
            if (v < -32768 || v > 32767)
                return "value out of range";
            // Values past the column count are counted but not stored, so they can be reported as
            // too many.
            if (n < columns)
                out[n][at_row] = static_cast<std::int16_t>(v);
            ++n;
        }
        if (n != columns)
            return n < columns ? "too few values" : "too many values";
        seconds[at_row] = sec;
        ++rows;
        return "";
    }

    void read()
    {
        LocalClock clock;
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::size_t next = 0;
            const Line line = LineAt(bytes, at, next);
            // Empty lines are counted too, so problem lines match the file's lines.
            ++lines;
            at = next;
            if (line.text.empty() && line.ended)
                continue; // an empty line between rows is no loss
            // Only the last piece can end without a line end, because Cut ends every other piece
            // just after a '\n'.
            if (!line.ended && last) {
                problem(lines, "the row is cut off (no line end)");
                continue;
            }
            const char* wrong = row(line.text, clock);
            if (*wrong != '\0')
                problem(lines, wrong);
        }
    }
};

struct Header {
    std::size_t rowsAt = 0;        // byte offset of the first row
    std::uint64_t linesBefore = 0; // lines before it
    bool columnsKnown = false;
};

Header ReadHeader(std::string_view bytes, Recording& r)
{
    Header header;
    std::size_t at = 0;
    std::uint64_t line = 0;
    bool titled = false;
    while (at < bytes.size() && line < kHeaderLinesAtMost) {
        std::size_t next = 0;
        const Line l = LineAt(bytes, at, next);
        ++line;
        const std::string_view t = l.text;
        if (line == 1 && t.substr(0, kTitle.size()) == kTitle) {
            titled = true;
        } else if (t.substr(0, kSensor.size()) == kSensor) {
            r.sensorName = std::string(t.substr(kSensor.size()));
        } else if (t.substr(0, kParameter.size()) == kParameter) {
            std::string p(t);
            std::replace(p.begin(), p.end(), '\t', ' ');
            r.parameters.push_back(std::move(p));
        } else if (t.substr(0, kColumns.size()) == kColumns) {
            std::size_t c = kColumns.size();
            while (c < t.size()) {
                const std::size_t tab = t.find('\t', c);
                const std::string_view title =
                    t.substr(c, tab == std::string_view::npos ? std::string_view::npos : tab - c);
                int n = 0;
                // A title is Data followed by one or two digits naming a channel from 1 to
                // kChannels, as in Data12.
                if (title.size() < 5 || title.size() > 6 || title.substr(0, 4) != "Data" ||
                    !Digits(title, 4, title.size() - 4, n) || n < 1 || n > kChannels) {
                    r.problems.push_back({line, "unknown column title \"" + std::string(title) +
                                                    "\": the file's rows are not read"});
                    r.channels.clear();
                    // rowsAt at the end leaves no rows to read, and the column line itself is
                    // counted as unread.
                    header.rowsAt = bytes.size();
                    header.linesBefore = line;
                    header.columnsKnown = true;
                    ++r.unreadLines;
                    return header;
                }
                r.channels.push_back(n);
                // A trailing tab puts c at the end and stops the loop without an empty title.
                c = tab == std::string_view::npos ? t.size() : tab + 1;
            }
            header.rowsAt = next;
            header.linesBefore = line;
            header.columnsKnown = true;
            if (!titled)
                r.problems.push_back({1, "the title line is missing"});
            return header;
        } else if (t.size() >= 20 && t[2] == '-' && t[10] == '\t') {
            break; // a row: the header is missing or cut short
        }
        at = next;
    }
    // No column line. A file of ours cut short or with a line changed: the
    // rows begin where its header stopped. Any other file: every line is
    // tried as a row. The columns are counted from the first row.
    if (titled) {
        // When the loop broke at a row, line has counted that row, hence line - 1. At the end of
        // the bytes, every counted line came before.
        header.rowsAt = at;
        header.linesBefore = at >= bytes.size() ? line : line - 1;
        r.problems.push_back(
            {line, "the column line is missing: the columns are counted from the first row"});
    } else {
        // rowsAt stays 0 here, so header lines are tried as rows as well and reported.
        r.problems.push_back(
            {1, "not an output file (no header): the columns are counted from the first row"});
    }
    return header;
}

// The columns of the first row from `at` on (no column line was found).
std::vector<int> CountColumns(std::string_view bytes, std::size_t at)
{
    // Each value ends in a tab, so the tabs after the date and time count the values. Channels are
    // numbered from 1 and capped at kChannels.
    std::vector<int> channels;
    for (int looked = 0; at < bytes.size() && looked < kHeaderLinesAtMost; ++looked) {
        std::size_t next = 0;
        const std::string_view t = LineAt(bytes, at, next).text;
        at = next;
        if (t.size() < 20 || t[2] != '-' || t[10] != '\t')
            continue;
        const auto tabs = std::count(t.begin() + 20, t.end(), '\t');
        for (int c = 1; c <= std::min<int>(static_cast<int>(tabs), kChannels); ++c)
            channels.push_back(c);
        break;
    }
    return channels;
}

std::vector<Piece> Cut(std::string_view rows, std::size_t columns, int threads)
{
    // For example, 3.5 MiB with 8 threads gives 4 pieces, and a small file gives 1.
    const std::size_t want = std::max<std::size_t>(
        1, std::min<std::size_t>(static_cast<std::size_t>(threads), rows.size() / (1 << 20) + 1));
    std::vector<Piece> pieces;
    std::size_t at = 0;
    for (std::size_t i = 0; i < want && at < rows.size(); ++i) {
        std::size_t end = i + 1 == want ? rows.size() : rows.size() * (i + 1) / want;
        // If the previous piece ran past this target, this piece starts where that one ended.
        if (end < at)
            end = at;
        // Searching from end - 1 ends the piece just past the first '\n' at or after it, so no
        // line is split between pieces.
        const std::size_t nl = rows.find('\n', end == 0 ? 0 : end - 1);
        end = nl == std::string_view::npos ? rows.size() : nl + 1;
        Piece p;
        p.bytes = rows.substr(at, end - at);
        p.columns = columns;
        pieces.push_back(std::move(p));
        at = end;
    }
    if (!pieces.empty())
        pieces.back().last = true;
    return pieces;
}

// work(0) runs on the calling thread and the rest on new threads. work is shared by reference,
// which lasts because every thread is joined before return.
template <typename Work> void OnThreads(std::size_t n, Work work)
{
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < n; ++i)
        threads.emplace_back([&work, i] { work(i); });
    if (n > 0)
        work(0);
    for (std::thread& t : threads)
        t.join();
}

// Room for a row per line, the pieces pointed at their parts of it.
void MakeRoom(std::vector<Piece>& pieces, Recording& r)
{
    // Prefix sums of the pieces' line counts give disjoint row ranges, so the threads write the
    // shared arrays without locking. The arrays are sized before their pointers are taken.
    std::size_t rows = 0;
    for (Piece& p : pieces) {
        p.first = rows;
        rows += p.lineEnds();
    }
    r.times.resize(rows);
    r.values.assign(r.channels.size(), std::vector<std::int16_t>(rows));
    for (Piece& p : pieces) {
        p.seconds = r.times.data();
        for (auto& column : r.values)
            p.out.push_back(column.data());
    }
}

// The pieces' rows closed up where lines were not rows; their problems
// numbered from the file's start.
void Join(std::vector<Piece>& pieces, std::uint64_t linesBefore, Recording& r)
{
    // Problem lines are relative to each piece, so the header's lines and earlier pieces' lines
    // are added.
    std::uint64_t line = linesBefore;
    std::size_t to = 0;
    for (Piece& p : pieces) {
        r.unreadLines += p.unread;
        for (RecordingProblem& q : p.problems)
            if (r.problems.size() < Recording::kProblemsKept)
                r.problems.push_back({line + q.line, std::move(q.what)});
        line += p.lines;
        // Rows move left over the gaps; to never exceeds p.first, because each piece reads at most
        // its room.
        if (to != p.first) {
            std::copy_n(r.times.begin() + static_cast<std::ptrdiff_t>(p.first), p.rows,
                        r.times.begin() + static_cast<std::ptrdiff_t>(to));
            for (auto& column : r.values)
                std::copy_n(column.begin() + static_cast<std::ptrdiff_t>(p.first), p.rows,
                            column.begin() + static_cast<std::ptrdiff_t>(to));
        }
        to += p.rows;
    }
    // The arrays shrink to the rows actually read.
    r.times.resize(to);
    for (auto& column : r.values)
        column.resize(to);
}

// Seconds to milliseconds, the rows of one second spread over it; a time
// that goes back counts as the one before.
void Spread(std::vector<std::int64_t>& times)
{
    // Three rows in one second land at +0, +333 and +666 ms. Seconds 10, 9, 11 give 10000, 10500
    // and 11000, because 9 goes back and joins second 10's group.
    std::size_t i = 0;
    std::int64_t before = INT64_MIN;
    while (i < times.size()) {
        const std::int64_t sec = std::max(times[i], before);
        std::size_t j = i + 1;
        while (j < times.size() && std::max(times[j], sec) == sec)
            ++j;
        const auto n = static_cast<std::int64_t>(j - i);
        for (std::size_t k = i; k < j; ++k)
            times[k] = sec * 1000 + static_cast<std::int64_t>(k - i) * 1000 / n;
        before = sec;
        i = j;
    }
}

} // namespace

// Each kept problem becomes a "line N: what" line, followed by one count of all unread lines.
std::string Recording::problemText() const
{
    std::string text;
    for (const RecordingProblem& p : problems)
        text += "line " + std::to_string(p.line) + ": " + p.what + "\n";
    if (unreadLines > 0)
        text +=
            std::to_string(unreadLines) + (unreadLines == 1 ? " line" : " lines") + " not read\n";
    return text;
}

std::unique_ptr<Recording> ParseRecording(std::string_view bytes, const std::string& path,
                                          int threads)
{
    auto r = std::make_unique<Recording>();
    r->path = path;
    const Header header = ReadHeader(bytes, *r);
    if (!header.columnsKnown)
        r->channels = CountColumns(bytes, header.rowsAt);
    std::vector<Piece> pieces = Cut(bytes.substr(std::min(header.rowsAt, bytes.size())),
                                    r->channels.size(), std::max(threads, 1));
    MakeRoom(pieces, *r);
    // Join must follow after every thread has finished, since it moves rows across pieces.
    OnThreads(pieces.size(), [&](std::size_t i) { pieces[i].read(); });
    Join(pieces, header.linesBefore, *r);
    pieces.clear();
    Spread(r->times);
    // Each MinMaxLevels keeps a span over its column of r->values, so those vectors must not be
    // resized afterwards. Worker w builds channels w, w + workers, and so on.
    r->levels.resize(r->channels.size());
    const std::size_t workers =
        std::min<std::size_t>(r->channels.size(), static_cast<std::size_t>(std::max(threads, 1)));
    OnThreads(workers, [&](std::size_t w) {
        for (std::size_t c = w; c < r->channels.size(); c += workers)
            r->levels[c].build(r->values[c]);
    });
    return r;
}

std::unique_ptr<Recording> ReadRecording(const std::string& path, int threads)
{
    // hardware_concurrency may return 0, hence the floor of 1.
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        auto r = std::make_unique<Recording>();
        r->path = path;
        r->error = file.errorString().toStdString();
        return r;
    }
    // An empty file is parsed from empty bytes without a mapping.
    if (file.size() == 0)
        return ParseRecording({}, path, threads);
    // The parse stores strings and vectors, not views of the bytes, so the mapping is only needed
    // during the call.
    const uchar* mapped = file.map(0, file.size());
    if (mapped != nullptr)
        return ParseRecording(
            {reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(file.size())}, path,
            threads);
    // Not mappable (a pipe, a special file): read whole.
    const QByteArray all = file.readAll();
    // The copy from readAll lives until return, which covers the parse.
    return ParseRecording({all.constData(), static_cast<std::size_t>(all.size())}, path, threads);
}

} // namespace trends
