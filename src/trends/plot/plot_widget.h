// The plot of a trends or recording window: lines of channels against
// time, each pixel column drawn from the lowest to the highest reading it
// covers, on axes with time and value ticks, drawn with QPainter.
//
// Operated by mouse and keyboard alike:
//   wheel                 zoom time around the pointer (Ctrl, or over the
//                         value axis: zoom values)
//   drag                  pan; Shift+drag: zoom to the rectangle drawn
//   double click, 0       reset (follow the latest readings / whole recording,
//                         auto scale)
//   Left, Right           pan time by a tenth;  Up, Down: pan values
//   Page Up, Page Down    a whole span back or forward
//   Home, End             the oldest readings; the latest (and follow them)
//   +, -                  zoom time in, out (Ctrl: values)
//   C                     the value cursor on or off; Shift+Left, Shift+Right move it
// A live plot follows the latest readings until it is panned or zoomed.
#pragma once

#include "trends/plot/plot_source.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace trends {

struct PlotLine {
    const PlotSource* source = nullptr;
    int column = 0;
    bool shown = true;
    QString label() const; // "S1 DATA3"
};

class PlotWidget final : public QWidget {
    Q_OBJECT
    // Read by tests and tools: the span shown (ms since the epoch), the
    // value range and the plot area in widget pixels.
    Q_PROPERTY(qint64 viewFrom READ viewFrom)
    Q_PROPERTY(qint64 viewTo READ viewTo)
    Q_PROPERTY(double valueLow READ valueLow)
    Q_PROPERTY(double valueHigh READ valueHigh)
    Q_PROPERTY(QRect plotArea READ plotArea)
    Q_PROPERTY(bool following READ following)
    Q_PROPERTY(QString cursorText READ cursorText)
    Q_PROPERTY(QString valueUnits READ valueUnits)

public:
    explicit PlotWidget(QWidget* parent = nullptr);

    void setLines(std::vector<PlotLine> lines);
    const std::vector<PlotLine>& lines() const { return lines_; }
    void setLineShown(std::size_t i, bool shown);
    QColor lineColour(std::size_t i) const;

    // The span a followed view shows, in milliseconds.
    void setSpan(std::int64_t millis);
    void setFollowing(bool on);
    bool following() const { return following_; }
    void setAutoScale(bool on);
    bool autoScale() const { return autoScale_; }
    void setValueRange(double low, double high); // turns auto scale off
    void setView(double from, double to);        // stops following
    void reset();

    qint64 viewFrom() const { return static_cast<qint64>(from_); }
    qint64 viewTo() const { return static_cast<qint64>(to_); }
    double valueLow() const { return low_; }
    double valueHigh() const { return high_; }
    QRect plotArea() const { return areaOf(rect()); }
    QString cursorText() const;
    // The units of the shown lines' values, each once: "bar, °C"; empty when none has one.
    QString valueUnits() const;
    // The time one pixel column covers, in milliseconds.
    double columnMillis() const;
    // The oldest and latest time of the shown lines' readings; false when none.
    bool dataSpan(std::int64_t& first, std::int64_t& last) const;

    // Takes the readings that came, follows them and repaints.
    void refresh();
    // Seconds spent painting since the last call.
    double takePaintSeconds();
    // A text for screen readers: what is shown and each line's value.
    QString describe() const;

    // The plot as an image of its own size; with a legend of its lines.
    void render(QPainter& painter, QRect target, bool withLegend) const;

signals:
    // The span, the value range or following changed by the operator.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Drawn {
        std::vector<Column> columns; // per pixel column, raw values
        ChannelLook look;
    };
    static QRect areaOf(QRect r);
    void reduce(int columns);
    void fitValues();
    void zoomTime(double factor, double anchor);
    void zoomValues(double factor, double anchor);
    void panTime(double millis);
    void panValues(double amount);
    void changedByOperator();
    bool cursorValues(int column, std::size_t line, double& low, double& high) const;

    std::vector<PlotLine> lines_;
    std::vector<Drawn> drawn_; // per line, for the columns of the last reduce
    int drawnColumns_ = 0;
    double from_ = 0;
    double to_ = 60000;
    std::int64_t span_ = 60000;
    bool following_ = true;
    bool autoScale_ = true;
    double low_ = -1;
    double high_ = 1;
    bool cursorOn_ = false;
    int cursorColumn_ = 0;
    enum class Drag { None, Pan, Band } drag_ = Drag::None;
    QPoint pressAt_;
    QPoint dragAt_;
    double pressFrom_ = 0, pressTo_ = 0, pressLow_ = 0, pressHigh_ = 0;
    double paintSeconds_ = 0;
};

} // namespace trends
