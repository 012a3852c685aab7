/*
 * Draws plot lines against time in a Qt widget and lets the operator pan, zoom, select a band and
 * read values with a cursor, by mouse and keyboard. The view is a time window from_ to to_ and a
 * value range low_ to high_. refresh() moves the window to the latest readings when following,
 * reduces each source once into per-pixel-column min/max in drawn_, refits the values when
 * auto-scaling and schedules a paint. render() paints only from drawn_ and the view, into any
 * painter and rectangle. Operator actions end in changedByOperator() or an explicit viewChanged
 * signal.
 */
#include "trends/plot/plot_widget.h"

#include "trends/plot/plot_palette.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace trends {

namespace {

// Room around the drawing area for value labels on the left and, below, time labels plus the row
// holding "time" and the units; areaOf takes these off any target rectangle.
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 8;
constexpr int kBottomMargin = 34;
// setView widens a narrower window around its middle to this width, and the following zoom keys
// never set span_ below it.
constexpr double kSmallestSpan = 10.0; // ms
constexpr double kStep = 0.1;          // of the span, per arrow key
constexpr double kWheelZoom = 0.8;     // per notch

// Time steps between ticks, in ms.
constexpr std::array<double, 24> kTimeSteps{1,      2,      5,       10,      20,      50,
                                            100,    200,    500,     1000,    2000,    5000,
                                            10000,  15000,  30000,   60000,   120000,  300000,
                                            600000, 900000, 1800000, 3600000, 7200000, 21600000};

// Smallest of 1, 2, 5 or 10 times a power of ten that keeps ticks at least `spacing` pixels apart.
// Example: range 7 over 200 pixels with spacing 40 needs 1.4 per tick; power is 1, and 2 is the
// first multiple not below 1.4.
double NiceStep(double range, double pixels, double spacing)
{
    const double raw = range * spacing / std::max(pixels, 1.0);
    // The 1e-12 floor keeps log10 finite when the range is zero.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-12))));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

// Raw reading to the shown unit by the channel's gain and offset; a negative gain turns min into
// the larger value, which is why callers reorder each pair afterwards.
double Engineering(const ChannelLook& look, double raw)
{
    return raw * look.gain + look.offset;
}

// `a` over `b` with opacity `alpha`, as one opaque colour.
QColor Mix(const QColor& a, const QColor& b, double alpha)
{
    // Example: alpha 40/255 (about 0.157) of text 0 over base 255 gives 255 × 0.843, rounded to
    // 215.
    auto channel = [alpha](int x, int y) {
        return static_cast<int>(std::lround(x * alpha + y * (1.0 - alpha)));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

// The tick step picks the format: day steps show only the date, steps under a second add
// milliseconds; times are shown in local time.
QString TimeText(double millis, double step)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(millis)));
    if (step >= 86400000)
        return t.toString(QStringLiteral("yyyy-MM-dd"));
    return t.toString(step < 1000 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

QString ValueText(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

// The source's brief title and the channel's label, such as "S1" then the label; a line without a
// source has none.
QString PlotLine::label() const
{
    if (source == nullptr)
        return {};
    return QStringLiteral("%1 %2").arg(source->title(true),
                                       QString::fromStdString(source->look(column).label));
}

// Strong focus lets clicks and Tab give the widget the keys it handles; mouse tracking sends moves
// without a pressed button so the cursor follows the pointer; the opaque attribute fits render,
// which fills its whole target.
PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
}

void PlotWidget::setLines(std::vector<PlotLine> lines)
{
    lines_ = std::move(lines);
    refresh();
}

// Only a real change refreshes, since refresh reduces every source again.
void PlotWidget::setLineShown(std::size_t i, bool shown)
{
    if (i < lines_.size() && lines_[i].shown != shown) {
        lines_[i].shown = shown;
        refresh();
    }
}

// The colour depends on the line's position in lines_, so hiding a line leaves the other lines'
// colours unchanged.
QColor PlotWidget::lineColour(std::size_t i) const
{
    return LineColour(static_cast<int>(i), palette().color(QPalette::Base));
}

// Not following, the window keeps its right edge and reaches back by the new span; following,
// refresh builds the window from span_ itself.
void PlotWidget::setSpan(std::int64_t millis)
{
    span_ = std::max<std::int64_t>(millis, 1);
    if (!following_)
        setView(to_ - static_cast<double>(span_), to_);
    refresh();
}

void PlotWidget::setFollowing(bool on)
{
    following_ = on;
    refresh();
}

void PlotWidget::setAutoScale(bool on)
{
    autoScale_ = on;
    refresh();
}

// An empty, reversed or NaN range becomes one unit above `low`: (5, 3) gives 5 to 6. Any explicit
// range turns auto-scale off.
void PlotWidget::setValueRange(double low, double high)
{
    autoScale_ = false;
    if (!(high > low))
        high = low + 1;
    low_ = low;
    high_ = high;
    refresh();
}

// Any explicit view stops following; a window under 10 ms is widened around its midpoint, so 100
// to 104 becomes 97 to 107.
void PlotWidget::setView(double from, double to)
{
    if (to - from < kSmallestSpan) {
        const double mid = (from + to) / 2;
        from = mid - kSmallestSpan / 2;
        to = mid + kSmallestSpan / 2;
    }
    following_ = false;
    from_ = from;
    to_ = to;
    refresh();
}

// With any live source the plot follows the latest readings at the current span_; with only
// recordings it shows all their data, the +1 putting the last reading inside the half-open window.
// With no data the time window is left as it was. Values are auto-scaled again in every case.
void PlotWidget::reset()
{
    autoScale_ = true;
    bool live = false;
    for (const PlotLine& l : lines_)
        live = live || (l.source != nullptr && l.source->live());
    if (live) {
        following_ = true;
    } else {
        std::int64_t first = 0;
        std::int64_t last = 0;
        if (dataSpan(first, last)) {
            following_ = false;
            from_ = static_cast<double>(first);
            to_ = static_cast<double>(last + 1);
        }
    }
    changedByOperator();
}

// Earliest first time and latest last time over lines with non-empty sources; returns false and
// leaves both outputs untouched when no line has data.
bool PlotWidget::dataSpan(std::int64_t& first, std::int64_t& last) const
{
    bool any = false;
    for (const PlotLine& l : lines_) {
        if (l.source == nullptr || l.source->empty())
            continue;
        first = any ? std::min(first, l.source->firstTime()) : l.source->firstTime();
        last = any ? std::max(last, l.source->lastTime()) : l.source->lastTime();
        any = true;
    }
    return any;
}

QRect PlotWidget::areaOf(QRect r)
{
    return r.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

double PlotWidget::columnMillis() const
{
    return (to_ - from_) / std::max(1, drawnColumns_);
}

// Rebuilds drawn_ with one entry per line over the window rounded outward to whole ms and at least
// 1 ms long. Looks are stored for every line with a source, columns only for shown lines, so a
// hidden line has no columns and is skipped by painting, fitting and the cursor.
void PlotWidget::reduce(int columns)
{
    drawnColumns_ = std::max(columns, 1);
    // assign resets each entry, so a line without a source keeps empty columns and a default look.
    drawn_.assign(lines_.size(), {});
    const auto cols = static_cast<std::size_t>(drawnColumns_);
    std::vector<Column> buffer;
    const auto from = static_cast<std::int64_t>(std::floor(from_));
    const auto to = std::max(from + 1, static_cast<std::int64_t>(std::ceil(to_)));
    // Each source once, for all of its lines.
    std::vector<bool> done(lines_.size(), false);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (done[i] || lines_[i].source == nullptr)
            continue;
        const PlotSource* source = lines_[i].source;
        // Channels × columns, laid out as decimate writes them: channel c's columns start at c *
        // cols.
        buffer.resize(static_cast<std::size_t>(source->channels()) * cols);
        source->decimate(from, to, drawnColumns_, buffer);
        // Lines before i with this source were marked done already, so the search can start at i.
        for (std::size_t j = i; j < lines_.size(); ++j) {
            if (lines_[j].source != source)
                continue;
            done[j] = true;
            const auto c = static_cast<std::size_t>(lines_[j].column);
            drawn_[j].look = source->look(lines_[j].column);
            if (!lines_[j].shown)
                continue;
            const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(c * cols);
            drawn_[j].columns.assign(begin, begin + static_cast<std::ptrdiff_t>(cols));
        }
    }
}

// Fits the values of all shown columns in engineering units, with 5% margin on each side. A flat
// line gets ±1: all values at 20 give 19 to 21. With no data the range is -1 to 1 plus 0.1 margin,
// so -1.1 to 1.1.
void PlotWidget::fitValues()
{
    bool any = false;
    double low = 0;
    double high = 0;
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        for (const Column& c : drawn_[i].columns) {
            if (!c.any)
                continue;
            double a = Engineering(drawn_[i].look, c.min);
            double b = Engineering(drawn_[i].look, c.max);
            if (a > b)
                std::swap(a, b);
            low = any ? std::min(low, a) : a;
            high = any ? std::max(high, b) : b;
            any = true;
        }
    }
    if (!any) {
        low = -1;
        high = 1;
    }
    const double margin = std::max((high - low) * 0.05, high == low ? 1.0 : 1e-9);
    low_ = low - margin;
    high_ = high + margin;
}

// Following, the window ends just after the latest reading (or at the current time with no data)
// and is span_ long; then the lines are reduced to the current drawing width, refitted when
// auto-scaling, and a paint is scheduled.
void PlotWidget::refresh()
{
    std::int64_t first = 0;
    std::int64_t last = 0;
    const bool any = dataSpan(first, last);
    if (following_) {
        to_ = any ? static_cast<double>(last + 1)
                  : static_cast<double>(QDateTime::currentMSecsSinceEpoch());
        from_ = to_ - static_cast<double>(span_);
    }
    reduce(plotArea().width());
    if (autoScale_)
        fitValues();
    update();
}

// Paint time added up since the last call, in seconds; reading it starts a new total.
double PlotWidget::takePaintSeconds()
{
    const double s = paintSeconds_;
    paintSeconds_ = 0;
    return s;
}

// Paints the whole plot into `target` from the view and drawn_ alone. drawn_ has one column per
// pixel column of the widget's own area, so on a target of another width each column is stretched
// by scaleX.
void PlotWidget::render(QPainter& p, QRect target, bool withLegend) const
{
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    p.fillRect(target, pal.color(QPalette::Window));
    const QRect area = areaOf(target);
    p.fillRect(area, base);
    p.setFont(font());
    const QFontMetrics fm(font());
    // Floors on the range and span keep the mappings from dividing by zero.
    const double range = std::max(high_ - low_, 1e-12);
    // low_ maps to the bottom row and high_ to the top; values outside land outside the area,
    // where the clip hides line strokes.
    auto yOf = [&](double v) {
        return area.bottom() -
               static_cast<int>(std::lround((v - low_) / range * (area.height() - 1)));
    };
    const double span = std::max(to_ - from_, 1e-9);
    auto xOf = [&](double t) {
        return area.left() + static_cast<int>(std::floor((t - from_) / span * area.width()));
    };

    // Grid and ticks. The grid is the text colour faintly over the base,
    // mixed here: grid lines of one opaque colour are filled row by row,
    // where translucent ones are blended pixel by pixel and cost more than
    // the rest of a frame.
    const QColor grid = Mix(text, base, 40.0 / 255.0);
    const double valueStep = NiceStep(range, area.height(), 40);
    p.setPen(text);
    // Value ticks fall on multiples of the step from the first one at or above low_.
    for (double v = std::ceil(low_ / valueStep) * valueStep; v <= high_; v += valueStep) {
        const int y = yOf(v);
        p.fillRect(QRect(area.left(), y, area.width(), 1), grid);
        // A value within a millionth of a step of zero prints as 0, so floating error from
        // stepping shows no tiny number there.
        p.drawText(QRect(target.left(), y - fm.height() / 2, kLeftMargin - 6, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter,
                   ValueText(std::abs(v) < valueStep / 1e6 ? 0 : v));
    }
    // The first step from kTimeSteps leaving at least 110 pixels between ticks, doubled past the
    // largest for long spans. Example: 60 s over 600 pixels needs 11000 ms or more, giving 15000.
    double timeStep = kTimeSteps.back();
    for (double s : kTimeSteps) {
        if (s * area.width() / span >= 110) {
            timeStep = s;
            break;
        }
    }
    while (timeStep * area.width() / span < 110)
        timeStep *= 2;
    // Ticks fall on multiples of the step in local time: the UTC offset at from_ shifts the grid,
    // so hour ticks land on local full hours.
    const double offset =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(from_)).offsetFromUtc() * 1000.0;
    for (double t = std::ceil((from_ + offset) / timeStep) * timeStep - offset; t < to_;
         t += timeStep) {
        const int x = xOf(t);
        p.fillRect(QRect(x, area.top(), 1, area.height()), grid);
        p.drawLine(x, area.bottom(), x, area.bottom() + 4);
        p.drawText(QRect(x - 60, area.bottom() + 5, 120, fm.height()), Qt::AlignHCenter,
                   TimeText(t, timeStep));
    }
    p.drawText(QRect(area.left(), area.bottom() + 5 + fm.height(), area.width(), fm.height()),
               Qt::AlignRight, QStringLiteral("time"));
    // The values' unit under the value axis.
    const QString units = valueUnits();
    if (!units.isEmpty())
        p.drawText(QRect(target.left() + 4, area.bottom() + 5 + fm.height(),
                         std::max(kLeftMargin, area.width() / 2), fm.height()),
                   Qt::AlignLeft, fm.elidedText(units, Qt::ElideRight, area.width() / 2));

    // Lines: a vertical stroke per column from its lowest to its highest
    // value, joined to the column before where they do not touch.
    p.save();
    p.setClipRect(area);
    // Pixels per drawn column; 1 in the widget itself.
    const double scaleX = static_cast<double>(area.width()) / std::max(1, drawnColumns_);
    std::vector<QLine> strokes;
    std::vector<QPoint> dots;
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        if (i >= lines_.size() || !lines_[i].shown || drawn_[i].columns.empty())
            continue;
        strokes.clear();
        dots.clear();
        // The last non-empty column's position and extent, so a connecting stroke can bridge
        // following columns, empty ones included.
        bool before = false;
        int px = 0, ptop = 0, pbottom = 0;
        const std::vector<Column>& cols = drawn_[i].columns;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (!cols[c].any)
                continue;
            const int x = area.left() + static_cast<int>(static_cast<double>(c) * scaleX);
            int top = yOf(Engineering(drawn_[i].look, cols[c].max));
            int bottom = yOf(Engineering(drawn_[i].look, cols[c].min));
            if (top > bottom)
                std::swap(top, bottom);
            // A column whose min and max fall on one row is kept as a point and drawn with
            // drawPoints.
            if (top == bottom)
                dots.emplace_back(x, top);
            else
                strokes.emplace_back(x, top, x, bottom);
            // Joins to the previous column: from its top when this column lies wholly above it,
            // from its bottom when wholly below, and middle to middle when they overlap but empty
            // pixel columns lie between.
            if (before) {
                if (bottom < ptop)
                    strokes.emplace_back(px, ptop, x, bottom);
                else if (top > pbottom)
                    strokes.emplace_back(px, pbottom, x, top);
                else if (x - px > 1)
                    strokes.emplace_back(px, (ptop + pbottom) / 2, x, (top + bottom) / 2);
            }
            before = true;
            px = x;
            ptop = top;
            pbottom = bottom;
        }
        QPen pen(lineColour(i));
        pen.setWidth(1);
        // A cosmetic pen stays 1 pixel wide whatever the painter's transform.
        pen.setCosmetic(true);
        p.setPen(pen);
        if (!strokes.empty())
            p.drawLines(strokes.data(), static_cast<int>(strokes.size()));
        if (!dots.empty())
            p.drawPoints(dots.data(), static_cast<int>(dots.size()));
    }
    p.restore();

    // The value cursor and its reading.
    if (cursorOn_ && drawnColumns_ > 0) {
        const int x = area.left() + static_cast<int>(cursorColumn_ * scaleX);
        p.setPen(QPen(text, 1, Qt::DashLine));
        p.drawLine(x, area.top(), x, area.bottom());
        const QStringList rows = cursorText().split(QLatin1Char('\n'));
        int width = 0;
        for (const QString& r : rows)
            width = std::max(width, fm.horizontalAdvance(r));
        QRect box(0, area.top() + 4, width + 12, fm.height() * static_cast<int>(rows.size()) + 6);
        box.moveLeft(x + 8 + box.width() < area.right() ? x + 8 : x - 8 - box.width());
        QColor back = base;
        back.setAlpha(230);
        p.fillRect(box, back);
        p.setPen(text);
        p.drawRect(box);
        p.drawText(box.adjusted(6, 3, -6, -3), Qt::AlignLeft | Qt::AlignTop, cursorText());
    }

    // Legend rows stack down from the top right, each with a swatch in the line's colour and the
    // line's label on the base colour.
    if (withLegend) {
        int y = area.top() + 4;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!lines_[i].shown)
                continue;
            const QString name = lines_[i].label();
            const int w = fm.horizontalAdvance(name);
            const QRect row(area.right() - w - 28, y, w + 24, fm.height());
            p.fillRect(row, base);
            p.fillRect(QRect(row.left() + 2, y + fm.height() / 2 - 1, 14, 3), lineColour(i));
            p.setPen(text);
            p.drawText(row.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
            y += fm.height();
        }
    }

    // The frame is drawn last, over strokes and labels touching the area's edge.
    p.setPen(text);
    p.drawRect(area.adjusted(0, 0, -1, -1));
}

// Reduces again when the drawing width differs from the last reduction, paints, then overlays the
// Shift-drag band and the focus frame; the time taken is added to paintSeconds_.
void PlotWidget::paintEvent(QPaintEvent*)
{
    QElapsedTimer timer;
    timer.start();
    if (drawnColumns_ != plotArea().width()) {
        reduce(plotArea().width());
        if (autoScale_)
            fitValues();
    }
    QPainter p(this);
    render(p, rect(), false);
    if (drag_ == Drag::Band) {
        QColor band = palette().color(QPalette::Highlight);
        p.setPen(QPen(band, 1, Qt::DashLine));
        band.setAlpha(50);
        p.setBrush(band);
        p.drawRect(QRect(pressAt_, dragAt_).normalized());
    }
    if (hasFocus()) {
        // The focus shows as a 2-pixel frame in the highlight colour.
        QPen focus(palette().color(QPalette::Highlight), 2);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    paintSeconds_ += static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void PlotWidget::resizeEvent(QResizeEvent*)
{
    refresh();
}

// Ordered engineering min and max of `line` at `column`; false outside drawn_, for hidden lines,
// which have no columns, and for a column without readings.
bool PlotWidget::cursorValues(int column, std::size_t line, double& low, double& high) const
{
    if (line >= drawn_.size() || column < 0 ||
        static_cast<std::size_t>(column) >= drawn_[line].columns.size())
        return false;
    const Column& c = drawn_[line].columns[static_cast<std::size_t>(column)];
    if (!c.any)
        return false;
    low = Engineering(drawn_[line].look, c.min);
    high = Engineering(drawn_[line].look, c.max);
    if (low > high)
        std::swap(low, high);
    return true;
}

QString PlotWidget::cursorText() const
{
    if (!cursorOn_)
        return {};
    // The time of the middle of the cursor's column: in a 1000 ms window of 500 columns, column 0
    // reads from_ + 1 ms.
    const double t = from_ + (cursorColumn_ + 0.5) * columnMillis();
    // Step 1 gives millisecond precision.
    QStringList rows{TimeText(t, 1)};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].shown)
            continue;
        double low = 0;
        double high = 0;
        QString value = QStringLiteral("no reading");
        if (cursorValues(cursorColumn_, i, low, high))
            value = low == high ? ValueText(low)
                                : QStringLiteral("%1 to %2").arg(ValueText(low), ValueText(high));
        const std::string& unit = drawn_[i].look.unit;
        rows << QStringLiteral("%1: %2%3")
                    .arg(lines_[i].label(), value,
                         unit.empty() ? QString()
                                      : QLatin1Char(' ') + QString::fromStdString(unit));
    }
    return rows.join(QLatin1Char('\n'));
}

// Distinct units of shown lines, in line order, joined by commas.
QString PlotWidget::valueUnits() const
{
    QStringList units;
    for (std::size_t i = 0; i < drawn_.size() && i < lines_.size(); ++i) {
        const QString unit = QString::fromStdString(drawn_[i].look.unit);
        if (lines_[i].shown && !unit.isEmpty() && !units.contains(unit))
            units << unit;
    }
    return units.join(QStringLiteral(", "));
}

// One-sentence text of the view, the cursor reading appended when it is on.
QString PlotWidget::describe() const
{
    int shown = 0;
    for (const PlotLine& l : lines_)
        shown += l.shown ? 1 : 0;
    // Under 10 s the times carry milliseconds.
    const double step = to_ - from_ < 10000 ? 1 : 1000;
    QString text =
        QStringLiteral("Plot of %1 %2 against time, from %3 to %4, values %5 to %6%7%8.")
            .arg(shown)
            .arg(shown == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
            .arg(TimeText(from_, step), TimeText(to_, step), ValueText(low_), ValueText(high_))
            .arg(valueUnits().isEmpty() ? QString() : QLatin1Char(' ') + valueUnits())
            .arg(following_ ? QStringLiteral(", following the latest readings") : QString());
    if (cursorOn_)
        text += QStringLiteral(" Cursor at ") +
                cursorText().replace(QLatin1Char('\n'), QStringLiteral("; ")) + QLatin1Char('.');
    return text;
}

void PlotWidget::changedByOperator()
{
    refresh();
    emit viewChanged();
}

// Scales distances from `anchor`, which keeps its place on screen: factor 0.5 at 100 on 0 to 200
// gives 50 to 150.
void PlotWidget::zoomTime(double factor, double anchor)
{
    const double from = anchor - (anchor - from_) * factor;
    const double to = anchor + (to_ - anchor) * factor;
    setView(from, to);
    emit viewChanged();
}

// A zoom leaving 1e-9 or less of range keeps the old range but still turns auto-scale off.
void PlotWidget::zoomValues(double factor, double anchor)
{
    autoScale_ = false;
    const double low = anchor - (anchor - low_) * factor;
    const double high = anchor + (high_ - anchor) * factor;
    if (high - low > 1e-9) {
        low_ = low;
        high_ = high;
    }
    changedByOperator();
}

void PlotWidget::panTime(double millis)
{
    setView(from_ + millis, to_ + millis);
    emit viewChanged();
}

void PlotWidget::panValues(double amount)
{
    autoScale_ = false;
    low_ += amount;
    high_ += amount;
    changedByOperator();
}

// 120 angle units per notch. Ctrl or the pointer over the value labels zooms values around the
// value under the pointer; otherwise time zooms around the time under it.
void PlotWidget::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const double factor = std::pow(kWheelZoom, notches);
    const QRect area = plotArea();
    const QPointF at = event->position();
    if ((event->modifiers() & Qt::ControlModifier) || at.x() < area.left()) {
        // Pixel row to value: the area's top row is high_, values falling downwards.
        const double v =
            high_ - (at.y() - area.top()) / std::max(1, area.height()) * (high_ - low_);
        zoomValues(factor, v);
    } else {
        const double t = from_ + (at.x() - area.left()) / std::max(1, area.width()) * (to_ - from_);
        zoomTime(factor, t);
    }
    event->accept();
}

// The press point and the view are kept so each move pans by the total drag from them. Shift
// starts a band selection, otherwise a pan.
void PlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    pressAt_ = dragAt_ = event->position().toPoint();
    pressFrom_ = from_;
    pressTo_ = to_;
    pressLow_ = low_;
    pressHigh_ = high_;
    drag_ = (event->modifiers() & Qt::ShiftModifier) ? Drag::Band : Drag::Pan;
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QRect area = plotArea();
    const QPoint at = event->position().toPoint();
    // Without a drag, moving over the area puts the cursor at that pixel column; moving outside
    // leaves it where it was.
    if (drag_ == Drag::None) {
        if (area.contains(at)) {
            cursorOn_ = true;
            cursorColumn_ = at.x() - area.left();
            update();
        }
        return;
    }
    dragAt_ = at;
    if (drag_ == Drag::Pan) {
        const QPoint d = at - pressAt_;
        const double perX = (pressTo_ - pressFrom_) / std::max(1, area.width());
        following_ = false;
        from_ = pressFrom_ - d.x() * perX;
        to_ = pressTo_ - d.x() * perX;
        // While auto-scaling, values pan only after more than 3 pixels of vertical drag, so a
        // horizontal drag keeps auto-scale on; once it is off, every move pans values too.
        if (std::abs(d.y()) > 3 || !autoScale_) {
            autoScale_ = false;
            const double perY = (pressHigh_ - pressLow_) / std::max(1, area.height());
            low_ = pressLow_ + d.y() * perY;
            high_ = pressHigh_ + d.y() * perY;
        }
        changedByOperator();
        return;
    }
    update();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_ == Drag::None)
        return QWidget::mouseReleaseEvent(event);
    const Drag was = drag_;
    drag_ = Drag::None;
    // A pan was applied during the moves; only a band needs work here.
    if (was != Drag::Band) {
        update();
        return;
    }
    const QRect area = plotArea();
    const QRect band = QRect(pressAt_, event->position().toPoint()).normalized().intersected(area);
    // A band under 4 pixels wide is ignored.
    if (band.width() < 4) {
        update();
        return;
    }
    const double perX = (to_ - from_) / std::max(1, area.width());
    const double from = from_ + (band.left() - area.left()) * perX;
    // +1 makes the band include its last pixel column in the new window.
    const double to = from_ + (band.right() + 1 - area.left()) * perX;
    // A band at least 4 pixels tall also sets the value range; a flatter one changes only time.
    if (band.height() >= 4) {
        const double perY = (high_ - low_) / std::max(1, area.height());
        const double high = high_ - (band.top() - area.top()) * perY;
        const double low = high_ - (band.bottom() + 1 - area.top()) * perY;
        autoScale_ = false;
        low_ = low;
        high_ = high;
    }
    setView(from, to);
    emit viewChanged();
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        reset();
}

// The cursor stays while dragging or while the widget has focus, so keys can still move it.
void PlotWidget::leaveEvent(QEvent*)
{
    if (drag_ == Drag::None && !hasFocus()) {
        cursorOn_ = false;
        update();
    }
}

void PlotWidget::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double span = to_ - from_;
    const double values = high_ - low_;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int sign = event->key() == Qt::Key_Left ? -1 : 1;
        // Shift with the cursor on moves it one column, ten with Ctrl, kept within the drawn
        // columns; otherwise the arrows pan by a tenth of the span.
        if (shift && cursorOn_) {
            cursorColumn_ = std::clamp(cursorColumn_ + sign * (ctrl ? 10 : 1), 0,
                                       std::max(0, drawnColumns_ - 1));
            update();
            emit viewChanged();
        } else {
            panTime(sign * kStep * span);
        }
        break;
    }
    case Qt::Key_Up: panValues(kStep * values); break;
    case Qt::Key_Down: panValues(-kStep * values); break;
    // Page keys pan by a whole span.
    case Qt::Key_PageUp: panTime(-span); break;
    case Qt::Key_PageDown: panTime(span); break;
    case Qt::Key_Home: {
        std::int64_t first = 0;
        std::int64_t last = 0;
        if (dataSpan(first, last)) {
            // Home shows the start of the data at the current span.
            setView(static_cast<double>(first), static_cast<double>(first) + span);
            emit viewChanged();
        }
        break;
    }
    case Qt::Key_End: {
        std::int64_t first = 0;
        std::int64_t last = 0;
        bool live = false;
        for (const PlotLine& l : lines_)
            live = live || (l.source != nullptr && l.source->live());
        // With a live source End follows the latest readings at the current span; otherwise it
        // shows the data's end at the current span.
        if (live) {
            span_ = static_cast<std::int64_t>(span);
            following_ = true;
            changedByOperator();
        } else if (dataSpan(first, last)) {
            setView(static_cast<double>(last + 1) - span, static_cast<double>(last + 1));
            emit viewChanged();
        }
        break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
        // Minus doubles the span or range; Plus and Equal halve it, so the unshifted key also
        // zooms in.
        const double factor = event->key() == Qt::Key_Minus ? 2.0 : 0.5;
        if (ctrl) {
            zoomValues(factor, (low_ + high_) / 2);
        } else if (following_) {
            // Following, the zoom keeps the latest readings at the right edge.
            span_ = std::max<std::int64_t>(static_cast<std::int64_t>(kSmallestSpan),
                                           static_cast<std::int64_t>(span * factor));
            changedByOperator();
        } else {
            zoomTime(factor, (from_ + to_) / 2);
        }
        break;
    }
    case Qt::Key_0: reset(); break;
    case Qt::Key_C:
        cursorOn_ = !cursorOn_;
        // The cursor starts at the middle column each time it is toggled.
        cursorColumn_ = std::max(0, drawnColumns_ / 2);
        update();
        emit viewChanged();
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Repaints to draw the focus frame.
void PlotWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

// Repaints to remove the focus frame.
void PlotWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace trends
