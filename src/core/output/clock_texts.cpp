#include "core/output/clock_texts.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

std::string DateText(const QDate& date)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%02d-%02d-%04d", date.month(), date.day(),
                  date.year());
    return text.data();
}

std::string TimeText(const QTime& time)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", time.hour(), time.minute(),
                  time.second());
    return text.data();
}

} // namespace

ClockTexts LocalClockTexts()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {DateText(now.date()), TimeText(now.time())};
}

const ClockTexts& LocalClockTexts(std::chrono::system_clock::time_point time)
{
    // Rows come many a second: the texts of the last second are kept, as the
    // local time zone is costly to read. (A change of the zone's offset falls
    // on a whole second, so one second's texts never change.)
    const auto second = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    struct Cache {
        bool known = false;
        std::int64_t second = 0;
        ClockTexts texts;
    };
    thread_local Cache cache; // one per thread: a memo of the last second's texts
    Cache& c = cache;
    if (!c.known || second != c.second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(second));
        c.texts = {DateText(local.date()), TimeText(local.time())};
        c.second = second;
        c.known = true;
    }
    return c.texts;
}

std::string DateStr()
{
    return DateText(QDate::currentDate());
}

std::string TimeStr()
{
    return TimeText(QTime::currentTime());
}
