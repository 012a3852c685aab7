// The trends window's plot: one sensor's sixteen channels against time,
// drawn with Qt Charts. Built as a module of its own and loaded when the
// window is first opened (see trends/trend_plot.h).
//
// It draws from the histories on its own timer, at most once a period and
// only when something changed, each channel reduced to its minimum and
// maximum per pixel column. A redraw is skipped while the last one would
// make drawing take more than its share of the thread, so that plotting
// cannot slow recording down.
#include "trends/trend_plot.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using trends::kChannels;

constexpr int kSlots = 8;
constexpr std::array<int, 3> kSpanMinutes{1, 10, 60};

// Sixteen colours that stay apart on white.
const std::array<QColor, kChannels> kChannelColours{
    QColor(0x1f77b4), QColor(0xd62728), QColor(0x2ca02c), QColor(0xff7f0e),
    QColor(0x9467bd), QColor(0x8c564b), QColor(0xe377c2), QColor(0x7f7f7f),
    QColor(0xbcbd22), QColor(0x17becf), QColor(0x393b79), QColor(0xad494a),
    QColor(0x637939), QColor(0x8c6d31), QColor(0x7b4173), QColor(0x3182bd)};

QString SensorTitle(const TrendSource& source, int slot)
{
    const std::string name = source.sensorName(slot);
    if (name.empty())
        return QStringLiteral("Sensor %1").arg(slot);
    return QStringLiteral("Sensor %1: %2").arg(slot).arg(QString::fromStdString(name));
}

// A chart view that adds up the time its painting takes, so that the
// window's share of the thread counts the painting as well as the redraw.
class TimedChartView final : public QChartView {
public:
    TimedChartView(QChart* chart, const TrendSource& source) : QChartView(chart), source_(source) {}
    double takePaintTime()
    {
        const double t = paintTime_;
        paintTime_ = 0.0;
        return t;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const double started = source_.now();
        QChartView::paintEvent(event);
        paintTime_ += source_.now() - started;
    }

private:
    const TrendSource& source_;
    double paintTime_ = 0.0;
};

class TrendView final : public QWidget, public TrendPlot {
public:
    TrendView(const TrendSource& source, double period, double share)
        : source_(source), share_(share)
    {
        setObjectName(QStringLiteral("TRENDS_WINDOW"));
        setWindowTitle(QStringLiteral("Trends"));
        setAccessibleName(QStringLiteral("trends window"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        resize(980, 560);
        buildControls();
        buildChart();
        timer_.setInterval(static_cast<int>(period * 1000));
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

    // A sensor without readings shows nothing: the first one with readings
    // is shown instead.
    QWidget* window() override { return this; }

    void showSensorWithReadings() override
    {
        if (!source_.history(slot()).empty())
            return;
        for (int s = 1; s <= kSlots; ++s) {
            if (!source_.history(s).empty()) {
                sensor_->setCurrentIndex(s - 1);
                return;
            }
        }
    }

    void redraw() override
    {
        const double started = source_.now();
        draw();
        // The last drawing's cost: this redraw and the painting since the one before.
        lastCost_ = source_.now() - started + view_->takePaintTime();
        drawnAt_ = started;
    }

private:
    void buildControls()
    {
        auto* top = new QHBoxLayout;
        sensor_ = new QComboBox;
        sensor_->setObjectName(QStringLiteral("TREND_SENSOR"));
        sensor_->setAccessibleName(QStringLiteral("trend sensor"));
        for (int s = 1; s <= kSlots; ++s)
            sensor_->addItem(SensorTitle(source_, s), s);
        auto* sensorLabel = new QLabel(QStringLiteral("&Sensor:"));
        sensorLabel->setBuddy(sensor_);
        span_ = new QComboBox;
        span_->setObjectName(QStringLiteral("TREND_SPAN"));
        span_->setAccessibleName(QStringLiteral("trend time window"));
        for (int m : kSpanMinutes)
            span_->addItem(QStringLiteral("Last %1 min").arg(m), m);
        auto* spanLabel = new QLabel(QStringLiteral("&Window:"));
        spanLabel->setBuddy(span_);
        autoScale_ = new QCheckBox(QStringLiteral("&Auto scale"));
        autoScale_->setObjectName(QStringLiteral("TREND_AUTOSCALE"));
        autoScale_->setChecked(true);
        low_ = new QSpinBox;
        high_ = new QSpinBox;
        for (QSpinBox* box : {low_, high_})
            box->setRange(-32768, 32767);
        low_->setValue(-32768);
        high_->setValue(32767);
        low_->setObjectName(QStringLiteral("TREND_MIN"));
        high_->setObjectName(QStringLiteral("TREND_MAX"));
        low_->setAccessibleName(QStringLiteral("trend scale minimum"));
        high_->setAccessibleName(QStringLiteral("trend scale maximum"));
        pause_ = new QPushButton(QStringLiteral("&Pause"));
        pause_->setObjectName(QStringLiteral("TREND_PAUSE"));
        pause_->setCheckable(true);
        pause_->setToolTip(QStringLiteral("Hold the view (recording goes on); scroll back with "
                                          "the bar below the plot"));
        top->addWidget(sensorLabel);
        top->addWidget(sensor_, 1);
        top->addWidget(spanLabel);
        top->addWidget(span_);
        top->addSpacing(12);
        top->addWidget(autoScale_);
        top->addWidget(new QLabel(QStringLiteral("from")));
        top->addWidget(low_);
        top->addWidget(new QLabel(QStringLiteral("to")));
        top->addWidget(high_);
        top->addSpacing(12);
        top->addWidget(pause_);

        auto* legend = new QGroupBox(QStringLiteral("Channels (latest value)"));
        auto* grid = new QGridLayout(legend);
        for (int ch = 0; ch < kChannels; ++ch) {
            auto* box = new QCheckBox;
            box->setObjectName(QStringLiteral("TREND_CHANNEL_%1").arg(ch + 1));
            box->setAccessibleName(QStringLiteral("trend channel DATA%1").arg(ch + 1));
            box->setChecked(true);
            QPixmap swatch(12, 12);
            swatch.fill(kChannelColours[static_cast<std::size_t>(ch)]);
            box->setIcon(QIcon(swatch));
            grid->addWidget(box, ch % 8, ch / 8);
            channel_[static_cast<std::size_t>(ch)] = box;
            connect(box, &QCheckBox::toggled, this, [this] { changed(); });
        }
        // As wide as the widest latest value needs, so that new values do
        // not make the window lay itself out again.
        for (QCheckBox* box : channel_)
            box->setText(QStringLiteral("DATA16: -32768"));
        legend->setFixedWidth(legend->sizeHint().width());
        for (int ch = 0; ch < kChannels; ++ch)
            channel_[static_cast<std::size_t>(ch)]->setText(QStringLiteral("DATA%1").arg(ch + 1));
        legend_ = legend;

        scroll_ = new QScrollBar(Qt::Horizontal);
        scroll_->setObjectName(QStringLiteral("TREND_SCROLL"));
        scroll_->setAccessibleName(QStringLiteral("trend position in time"));
        connect(scroll_, &QScrollBar::actionTriggered, this, [this] {
            if (!pause_->isChecked())
                pause_->setChecked(true);
        });
        connect(scroll_, &QScrollBar::valueChanged, this, [this] {
            scrollMoved_ = true;
            changed();
        });

        auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
        connect(closeKey, &QShortcut::activated, this, &QWidget::close);
        connect(sensor_, &QComboBox::currentIndexChanged, this, [this] { changed(); });
        connect(span_, &QComboBox::currentIndexChanged, this, [this] { changed(); });
        connect(autoScale_, &QCheckBox::toggled, this, [this](bool on) {
            low_->setEnabled(!on);
            high_->setEnabled(!on);
            changed();
        });
        low_->setEnabled(false);
        high_->setEnabled(false);
        connect(low_, &QSpinBox::valueChanged, this, [this] { changed(); });
        connect(high_, &QSpinBox::valueChanged, this, [this] { changed(); });
        connect(pause_, &QPushButton::toggled, this, [this](bool on) {
            if (on)
                heldEnd_ = source_.history(slot()).latestTime();
            changed();
        });

        top_ = top;
    }

    void buildChart()
    {
        chart_ = new QChart;
        chart_->legend()->hide();
        chart_->setAnimationOptions(QChart::NoAnimation);
        time_ = new QDateTimeAxis;
        time_->setFormat(QStringLiteral("hh:mm:ss"));
        time_->setTitleText(QStringLiteral("time"));
        value_ = new QValueAxis;
        value_->setLabelFormat(QStringLiteral("%d"));
        chart_->addAxis(time_, Qt::AlignBottom);
        chart_->addAxis(value_, Qt::AlignLeft);
        for (int ch = 0; ch < kChannels; ++ch) {
            auto* series = new QLineSeries;
            series->setName(QStringLiteral("DATA%1").arg(ch + 1));
            QPen pen(kChannelColours[static_cast<std::size_t>(ch)]);
            pen.setWidth(1);
            series->setPen(pen);
            chart_->addSeries(series);
            series->attachAxis(time_);
            series->attachAxis(value_);
            series_[static_cast<std::size_t>(ch)] = series;
        }
        view_ = new TimedChartView(chart_, source_);
        view_->setObjectName(QStringLiteral("TREND_CHART"));
        view_->setAccessibleName(QStringLiteral("trend plot"));
        view_->setRenderHint(QPainter::Antialiasing, false);

        auto* plot = new QVBoxLayout;
        plot->addWidget(view_, 1);
        plot->addWidget(scroll_);
        auto* middle = new QHBoxLayout;
        middle->addLayout(plot, 1);
        middle->addWidget(legend_);
        auto* all = new QVBoxLayout(this);
        all->addLayout(top_);
        all->addLayout(middle, 1);
    }

    int slot() const { return sensor_->currentData().toInt(); }
    std::int64_t spanMillis() const
    {
        return static_cast<std::int64_t>(span_->currentData().toInt()) * 60 * 1000;
    }

    void changed() { viewChanged_ = true; }

    void tick()
    {
        if (!isVisible())
            return;
        const trends::SlotHistory& h = source_.history(slot());
        if (!viewChanged_ && h.count() == drawnCount_)
            return;
        // Drawing takes at most its share of the thread: a redraw that cost
        // c seconds waits c / share - c before the next one.
        const double now = source_.now();
        if (now - drawnAt_ < lastCost_ / share_ - lastCost_)
            return;
        redraw();
    }

    // The end of the shown span: the latest reading, or where the view is
    // held (by Pause, and where the scroll bar was moved to).
    std::int64_t shownEnd(const trends::SlotHistory& h)
    {
        const std::int64_t span = spanMillis();
        const std::int64_t oldest = h.oldestTime();
        const std::int64_t latest = h.latestTime();
        const std::int64_t range = std::max<std::int64_t>(0, (latest - oldest - span) / 1000);
        const QSignalBlocker quiet(scroll_);
        scroll_->setRange(0, static_cast<int>(range));
        scroll_->setPageStep(static_cast<int>(span / 1000));
        if (!pause_->isChecked()) {
            scroll_->setValue(static_cast<int>(range));
            return latest;
        }
        if (scrollMoved_)
            heldEnd_ = oldest + span + std::int64_t{scroll_->value()} * 1000;
        heldEnd_ = std::clamp(heldEnd_, oldest, latest);
        scroll_->setValue(
            static_cast<int>(std::max<std::int64_t>(0, heldEnd_ - oldest - span) / 1000));
        scrollMoved_ = false;
        return heldEnd_;
    }

    void draw()
    {
        viewChanged_ = false;
        const int s = slot();
        const trends::SlotHistory& h = source_.history(s);
        drawnCount_ = h.count();
        chart_->setTitle(SensorTitle(source_, s));
        sensor_->setItemText(sensor_->currentIndex(), SensorTitle(source_, s));
        const std::int64_t span = spanMillis();
        const std::int64_t end = h.empty() ? QDateTime::currentMSecsSinceEpoch() : shownEnd(h);
        const std::int64_t from = end - span;
        const int columns = std::max(50, static_cast<int>(chart_->plotArea().width()));
        columns_.resize(static_cast<std::size_t>(kChannels * columns));
        // Past the end by one millisecond, so that the latest reading is drawn.
        h.decimate(from, end + 1, columns, columns_);

        trends::Column range;
        QList<QPointF> points;
        for (int ch = 0; ch < kChannels; ++ch) {
            const auto c = static_cast<std::size_t>(ch);
            QCheckBox* box = channel_[c];
            const QString text = h.empty()
                                     ? QStringLiteral("DATA%1").arg(ch + 1)
                                     : QStringLiteral("DATA%1: %2").arg(ch + 1).arg(h.latest()[c]);
            if (box->text() != text)
                box->setText(text);
            QLineSeries* series = series_[c];
            if (!box->isChecked()) {
                series->setVisible(false);
                continue;
            }
            points.clear();
            for (int col = 0; col < columns; ++col) {
                const trends::Column& cell =
                    columns_[c * static_cast<std::size_t>(columns) + static_cast<std::size_t>(col)];
                if (!cell.any)
                    continue;
                const double x = static_cast<double>(from) +
                                 (col + 0.5) * static_cast<double>(end + 1 - from) / columns;
                points.append(QPointF(x, cell.min));
                if (cell.max != cell.min)
                    points.append(QPointF(x, cell.max));
                range.take(cell);
            }
            series->replace(points);
            series->setVisible(true);
        }
        time_->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(end));
        double low = low_->value();
        double high = high_->value();
        if (autoScale_->isChecked()) {
            low = range.any ? range.min : -1.0;
            high = range.any ? range.max : 1.0;
            const double margin = std::max(1.0, (high - low) * 0.05);
            low -= margin;
            high += margin;
        } else if (high <= low) {
            high = low + 1;
        }
        value_->setRange(low, high);
    }

    const TrendSource& source_;
    double share_;
    QHBoxLayout* top_ = nullptr;
    QWidget* legend_ = nullptr;
    QComboBox* sensor_ = nullptr;
    QComboBox* span_ = nullptr;
    QCheckBox* autoScale_ = nullptr;
    QSpinBox* low_ = nullptr;
    QSpinBox* high_ = nullptr;
    QPushButton* pause_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    std::array<QCheckBox*, kChannels> channel_{};
    std::array<QLineSeries*, kChannels> series_{};
    QChart* chart_ = nullptr;
    TimedChartView* view_ = nullptr;
    QDateTimeAxis* time_ = nullptr;
    QValueAxis* value_ = nullptr;
    QTimer timer_;
    std::vector<trends::Column> columns_;
    std::uint64_t drawnCount_ = ~std::uint64_t{0};
    bool viewChanged_ = true;
    bool scrollMoved_ = false;
    std::int64_t heldEnd_ = 0;
    double drawnAt_ = -1e9;
    double lastCost_ = 0.0;
};

class TrendPlotModule final : public QObject, public TrendPlotFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUARVEL_TREND_PLOT_IID)
    Q_INTERFACES(TrendPlotFactory)

public:
    TrendPlot* makePlot(const TrendSource& source, double period, double share) override
    {
        return new TrendView(source, period, share);
    }
};

} // namespace

#include "trend_view.moc"
