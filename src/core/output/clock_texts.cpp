#include "core/output/clock_texts.h"

#include <QDateTime>

#include <array>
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

ClockTexts LocalClockTexts(std::chrono::system_clock::time_point time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
    return {DateText(local.date()), TimeText(local.time())};
}

std::string DateStr()
{
    return DateText(QDate::currentDate());
}

std::string TimeStr()
{
    return TimeText(QTime::currentTime());
}
