/*
 * Exports the trend plot to files. The PNG and SVG exports render the widget at its current size.
 * The CSV export merges the readings of every shown source within the view into one table ordered
 * by time, with a column per distinct channel label. Each export writes through a QSaveFile, so
 * the target file is replaced only when commit succeeds.
 */
#include "trends/plot/plot_export.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <map>
#include <set>

namespace trends {

namespace {

QString CsvText(QString s)
{
    // A text starting with =, +, - or @ gets a leading apostrophe, and that apostrophe then forces
    // quoting.
    if (!s.isEmpty() && QStringLiteral("=+-@").contains(s.front()))
        s.prepend(QLatin1Char('\''));
    // A quoted text has each inner quote doubled, so a"b becomes "a""b".
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
        s.startsWith(QLatin1Char('\'')))
        return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return s;
}

} // namespace

bool ExportPng(const PlotWidget& plot, const QString& path, QString& error)
{
    // The image has the widget's size, and the painter is scoped so that painting has ended before
    // the image is saved.
    QImage image(plot.size(), QImage::Format_RGB32);
    {
        QPainter p(&image);
        plot.render(p, image.rect(), true);
    }
    QSaveFile file(path);
    // The first failing step reports the save file's error text; without a commit, the target file
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool ExportSvg(const PlotWidget& plot, const QString& path, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    {
        // The generator and its painter are scoped so the SVG is finished and written out before
        // commit.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(plot.size());
        svg.setViewBox(QRect(QPoint(0, 0), plot.size()));
        svg.setTitle(QStringLiteral("Trends"));
        svg.setDescription(plot.describe());
        QPainter p(&svg);
        plot.render(p, QRect(QPoint(0, 0), plot.size()), true);
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

CsvResult ExportCsv(const PlotWidget& plot, const QString& path)
{
    CsvResult result;
    // Only readings from the view's start up to its end are exported.
    const auto from = plot.viewFrom();
    const auto to = plot.viewTo();
    // The sources shown, and per source the columns shown; the file has one
    // column per channel label.
    std::vector<const PlotSource*> sources;
    std::map<const PlotSource*, std::vector<int>> columns;
    std::vector<QString> labels;
    for (const PlotLine& l : plot.lines()) {
        if (!l.shown || l.source == nullptr)
            continue;
        // Sources are kept in the order they were first shown, since the map alone would order
        // them by pointer.
        if (!columns.count(l.source))
            sources.push_back(l.source);
        columns[l.source].push_back(l.column);
        const QString label = QString::fromStdString(l.source->look(l.column).label);
        // Columns of different sources that share a label go into one CSV column.
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(label);
    }
    // Labels are sorted by length first and then by text, so "ch2" comes before "ch10".
    std::sort(labels.begin(), labels.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    QByteArray out = "time,sensor";
    for (const QString& l : labels)
        out += ',' + CsvText(l).toUtf8();
    out += "\r\n";
    struct Cursor {
        const PlotSource* source;
        std::size_t at;
        std::size_t end;
        QByteArray name;
        std::vector<int> cells; // per label: the source's column, or -1
        std::vector<ChannelLook> looks;
    };
    std::vector<Cursor> cursors;
    for (const PlotSource* s : sources) {
        Cursor c{s,
                 FirstReadingAt(*s, from),
                 FirstReadingAt(*s, to),
                 CsvText(s->title(false)).toUtf8(),
                 {},
                 {}};
        // Set when the view starts before the source's first held reading and the source's
        // firstTime lies earlier than that reading.
        if (s->readings() > 0 && s->readingTime(0) > from && s->firstTime() < s->readingTime(0))
            result.readingsOlder = true;
        for (const QString& label : labels) {
            int column = -1;
            for (int col : columns[s])
                if (QString::fromStdString(s->look(col).label) == label)
                    column = col;
            c.cells.push_back(column);
            c.looks.push_back(column >= 0 ? s->look(column) : ChannelLook{});
        }
        cursors.push_back(std::move(c));
    }
    for (;;) {
        Cursor* next = nullptr;
        // Each row takes the cursor whose next reading is earliest. On equal times the earlier
        // source in the list goes first, because only a strictly smaller time replaces it.
        for (Cursor& c : cursors)
            if (c.at < c.end && (next == nullptr ||
                                 c.source->readingTime(c.at) < next->source->readingTime(next->at)))
                next = &c;
        if (next == nullptr)
            break;
        const std::int64_t t = next->source->readingTime(next->at);
        out += QDateTime::fromMSecsSinceEpoch(t)
                   .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                   .toLatin1();
        out += ',';
        out += next->name;
        for (std::size_t k = 0; k < next->cells.size(); ++k) {
            out += ',';
            // A label this source lacks leaves an empty cell between the commas.
            if (next->cells[k] < 0)
                continue;
            // The value is scaled by the channel's gain and offset: raw 2.0 with gain 1.5 and
            // offset -1 is written as 2.
            const double v =
                next->source->readingValue(next->at, next->cells[k]) * next->looks[k].gain +
                next->looks[k].offset;
            out += QByteArray::number(v, 'g', 10);
        }
        out += "\r\n";
        ++next->at;
        ++result.rows;
        // The buffer is flushed each time it grows past 1 MiB, so memory stays bounded on long
        // exports.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    // A write error from earlier shows up here, because commit then fails.
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace trends
