/*
 * Builds the JSON text of each published message by joining strings, with no JSON library. IsoTime
 * and JsonString are the building blocks, and AppendValues writes the "values" object that single
 * and batched readings share. Each payload function writes its keys in a fixed order. Every text
 * field goes through JsonString, and numbers go through std::to_string. IsoTime keeps one memo per
 * thread, so it needs no lock.
 */
#include "publish/message_format.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

std::string ValidUtf8(const std::string& text)
{
    // Pure ASCII text is returned unchanged. The first byte at or above 0x80 sends the whole text
    // through QString, whose UTF-8 decoding replaces invalid sequences.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                .toUtf8()
                .toStdString();
    }
    return text;
}

} // namespace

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
    // This rounds down toward negative infinity, where plain division would round toward zero. For
    // ms = -1500 it gives (-1500 - 999) / 1000 = -2, and the milliseconds printed below are -1500
    // + 2000 = 500.
    const long long second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cache.second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        // Converting to the offset in force at that second makes Qt print it as "+hh:mm", or "Z"
        // at zero. The first 19 characters are the date and time to the second; the rest is the
        // offset.
        const std::string text =
            local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
        cache.second = second;
        cache.date = text.substr(0, 19);
        cache.zone = text.substr(19);
    }
    char millis[5];
    // Because the second was rounded down, this is always 0 to 999, three digits. The buffer holds
    // the dot, the digits and the terminator.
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

namespace {

void AppendValues(std::string& out, const std::array<std::int16_t, 16>& values,
                  const std::array<bool, 16>& channels)
{
    // No channel chosen (no DATA column ticked, or no file saved): every
    // channel, rather than a reading without values.
    const bool all = std::none_of(channels.begin(), channels.end(), [](bool on) { return on; });
    out += "\"values\":{";
    bool first = true;
    // Keys count channels from 1. With channels[0] and channels[2] on and values 17, 5, -4, this
    // writes "values":{"1":17,"3":-4}.
    for (std::size_t n = 0; n < values.size(); ++n) {
        if (!all && !channels[n])
            continue;
        out += first ? "\"" : ",\"";
        out += std::to_string(n + 1) + "\":" + std::to_string(values[n]);
        first = false;
    }
    out += '}';
}

} // namespace

std::string ReadingPayload(const std::string& station, int slot, const std::string& sensor,
                           std::chrono::system_clock::time_point time, std::uint64_t seq,
                           const std::array<std::int16_t, 16>& values,
                           const std::array<bool, 16>& channels, const std::string& run)
{
    std::string out = "{\"station\":" + JsonString(station) + ",\"slot\":" + std::to_string(slot) +
                      ",\"sensor\":" + JsonString(sensor) + ",\"time\":\"" + IsoTime(time) +
                      "\",\"seq\":" + std::to_string(seq) + ",";
    AppendValues(out, values, channels);
    out += ",\"run\":" + JsonString(run) + "}";
    return out;
}

std::string BatchedReading(std::chrono::system_clock::time_point time, std::uint64_t seq,
                           const std::array<std::int16_t, 16>& values,
                           const std::array<bool, 16>& channels)
{
    std::string out = "{\"time\":\"" + IsoTime(time) + "\",\"seq\":" + std::to_string(seq) + ",";
    AppendValues(out, values, channels);
    out += '}';
    return out;
}

std::string BatchPayload(const std::string& station, int slot, const std::string& sensor,
                         const std::string& run, const std::string& readings)
{
    return "{\"station\":" + JsonString(station) + ",\"slot\":" + std::to_string(slot) +
           ",\"sensor\":" + JsonString(sensor) + ",\"run\":" + JsonString(run) + ",\"readings\":[" +
           readings + "]}";
}

std::string NewRunId(std::chrono::system_clock::time_point now)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const QString utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
                            .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    std::random_device random;
    char part[16];
    // The random value is zero-padded to eight hexadecimal digits, which fit the buffer with the
    // dash.
    std::snprintf(part, sizeof part, "-%08x", static_cast<unsigned>(random()));
    return utc.toStdString() + part;
}

std::string EventPayload(const std::string& station, std::chrono::system_clock::time_point time,
                         const std::string& event, int slot, const std::string& sensor,
                         const std::string& text)
{
    std::string out = "{\"station\":" + JsonString(station) + ",\"time\":\"" + IsoTime(time) +
                      "\",\"event\":" + JsonString(event);
    // Only a positive slot adds "slot" and "sensor"; 0 or less gives a station event.
    if (slot > 0)
        out += ",\"slot\":" + std::to_string(slot) + ",\"sensor\":" + JsonString(sensor);
    // An empty text leaves the key out rather than writing "".
    if (!text.empty())
        out += ",\"text\":" + JsonString(text);
    return out + "}";
}
