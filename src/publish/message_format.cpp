#include "publish/message_format.h"

#include <QDateTime>
#include <QString>

#include <cstdio>

namespace {

std::string ValidUtf8(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                .toUtf8()
                .toStdString();
    }
    return text;
}

} // namespace

std::string TopicSafe(const std::string& name)
{
    std::string safe = ValidUtf8(name);
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '+' || c == '#' || c == '/' || u < 0x20 || u == 0x7f)
            c = '_';
    }
    return safe.empty() ? std::string("_") : safe;
}

std::string StationTopic(const std::string& prefix, const std::string& station,
                         const std::string& level)
{
    std::string topic = prefix.empty() ? std::string() : prefix + "/";
    return topic + TopicSafe(station) + "/" + TopicSafe(level);
}

std::string IsoTime(std::chrono::system_clock::time_point time)
{
    // The local date, time and offset are worked out once per second (they
    // cost far more than the rest of a message); only the milliseconds change.
    struct Second {
        long long second = -1;
        std::string date; // "2026-12-16T20:10:08"
        std::string zone; // "+01:00" or "Z"
    };
    thread_local Second cache; // one per thread: a memo of the last second's texts
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const long long second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cache.second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        const std::string text =
            local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
        cache.second = second;
        cache.date = text.substr(0, 19);
        cache.zone = text.substr(19);
    }
    char millis[5];
    std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(ms - second * 1000));
    return cache.date + millis + cache.zone;
}

std::string JsonString(const std::string& text)
{
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size() + 2);
    out += '"';
    for (const char c : valid) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string ReadingPayload(const std::string& station, int slot, const std::string& sensor,
                           std::chrono::system_clock::time_point time, std::uint64_t seq,
                           const std::array<std::int16_t, 16>& values,
                           const std::array<bool, 16>& channels)
{
    std::string out = "{\"station\":" + JsonString(station) + ",\"slot\":" + std::to_string(slot) +
                      ",\"sensor\":" + JsonString(sensor) + ",\"time\":\"" + IsoTime(time) +
                      "\",\"seq\":" + std::to_string(seq) + ",\"values\":{";
    bool first = true;
    for (std::size_t n = 0; n < values.size(); ++n) {
        if (!channels[n])
            continue;
        out += first ? "\"" : ",\"";
        out += std::to_string(n + 1) + "\":" + std::to_string(values[n]);
        first = false;
    }
    out += "}}";
    return out;
}

std::string EventPayload(const std::string& station, std::chrono::system_clock::time_point time,
                         const std::string& event, int slot, const std::string& sensor,
                         const std::string& text)
{
    std::string out = "{\"station\":" + JsonString(station) + ",\"time\":\"" + IsoTime(time) +
                      "\",\"event\":" + JsonString(event);
    if (slot > 0)
        out += ",\"slot\":" + std::to_string(slot) + ",\"sensor\":" + JsonString(sensor);
    if (!text.empty())
        out += ",\"text\":" + JsonString(text);
    return out + "}";
}
