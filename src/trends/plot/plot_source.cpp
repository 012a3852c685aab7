/*
 * Builds the titles of the two plot sources, reduces a recording's readings to per-column min/max
 * over a time window, and finds a source's first kept reading at or after a time. The reduction
 * binary-searches the recording's sorted times for each column boundary and hands each slice to
 * the channel's levels. FirstReadingAt binary-searches through the PlotSource interface, so it
 * works for either source kind.
 */
#include "trends/plot/plot_source.h"

#include <QFileInfo>

#include <algorithm>

namespace trends {

QString SensorPlotSource::title(bool brief) const
{
    if (brief)
        return QStringLiteral("S%1").arg(slot_);
    const std::string name = source_.sensorName(slot_);
    if (name.empty())
        return QStringLiteral("Sensor %1").arg(slot_);
    return QStringLiteral("Sensor %1: %2").arg(slot_).arg(QString::fromStdString(name));
}

QString RecordingPlotSource::title(bool brief) const
{
    const QString file = QFileInfo(QString::fromStdString(r_->path)).fileName();
    if (brief || r_->sensorName.empty())
        return file;
    return QStringLiteral("%1 (%2)").arg(file, QString::fromStdString(r_->sensorName));
}

void RecordingPlotSource::decimate(std::int64_t from, std::int64_t to, int columns,
                                   std::span<Column> out) const
{
    // Every output column starts empty, so columns without readings, and all of them on an early
    // return, stay Column{}.
    std::fill(out.begin(), out.end(), Column{});
    const auto n = static_cast<std::size_t>(channels());
    const auto cols = static_cast<std::size_t>(std::max(columns, 0));
    if (empty() || columns <= 0 || to <= from || out.size() < n * cols)
        return;
    const std::vector<std::int64_t>& times = r_->times;
    auto at = [&](std::int64_t t) {
        return static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) -
                                        times.begin());
    };
    std::size_t first = at(from);
    // Boundaries are computed from `from` for each column. Example: 0 to 10 in 4 columns gives
    // width 2.5 and ends 2, 5, 7 and exactly 10, because the cast truncates and the last column
    // ends at `to`.
    const double width = static_cast<double>(to - from) / columns;
    // Stops once the readings run out; the remaining columns stay empty.
    for (std::size_t col = 0; col < cols && first < times.size(); ++col) {
        const auto end =
            col + 1 == cols
                ? to
                : from + static_cast<std::int64_t>(width * static_cast<double>(col + 1));
        const std::size_t last = at(end);
        if (last > first)
            for (std::size_t c = 0; c < n; ++c)
                r_->levels[c].take(first, last, out[c * cols + col]);
        // Each column starts where the last ended, so each reading in [from, to) lands in exactly
        // one column.
        first = last;
    }
}

std::size_t FirstReadingAt(const PlotSource& source, std::int64_t t)
{
    std::size_t lo = 0;
    std::size_t hi = source.readings();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        // Lower-bound search: it ends on the first reading whose time is not below `t`.
        if (source.readingTime(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace trends
