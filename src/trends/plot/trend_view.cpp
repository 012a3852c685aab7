// The trends window and the recording viewer: lines of channels against
// time in one plot (plot_widget.h), picked by sensor (or recorded file) and
// channel, with the legend's values, a time scroll bar, zoom, pan, a value
// cursor and export. Built as a module of its own and loaded when a window
// is first opened (see trends/trend_plot.h).
//
// A live window draws from the histories on its own timer, at most once a
// period and only when something changed. A redraw is skipped while the
// last one would make drawing take more than its share of the thread, so
// that plotting cannot slow recording down.
#include "trends/plot/plot_export.h"
#include "trends/plot/plot_widget.h"
#include "trends/trend_plot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

using trends::kChannels;
using trends::PlotLine;
using trends::PlotSource;
using trends::PlotWidget;

constexpr int kSlots = 8;
constexpr std::array<int, 3> kSpanMinutes{1, 10, 60};
constexpr int kLegendWidth = 230;
constexpr double kTextPeriod = 0.5;    // seconds between updates of the legend's values
constexpr double kHeldPeriod = 0.5;    // seconds between redraws of a held plot for new readings
constexpr double kViewerPeriod = 0.04; // seconds between a viewer's looks for changes

// A scroll bar that shows its keyboard focus with a frame.
class FocusScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QScrollBar::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QScrollBar::focusOutEvent(event);
        update();
    }
};

// A one-line label that cuts its text with an ellipsis to its width; the
// whole text is its tool tip.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }
    void setWholeText(const QString& text)
    {
        whole_ = text;
        setToolTip(text);
        setAccessibleDescription(text);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        QString line = whole_;
        line.replace(QLatin1Char('\n'), QStringLiteral("; "));
        setText(fontMetrics().elidedText(line, Qt::ElideRight, std::max(width(), 40)));
    }
    QString whole_;
};

class TrendView final : public QMainWindow, public TrendPlot {
    Q_OBJECT

public:
    // A live window on the program's sensors.
    TrendView(const TrendSource& source, double period, double share,
              std::function<void(const QStringList&)> opener)
        : live_(&source), share_(share), opener_(std::move(opener))
    {
        setObjectName(QStringLiteral("TRENDS_WINDOW"));
        setWindowTitle(QStringLiteral("Trends"));
        // Closing a live window only hides it, so it keeps its sources, lines and timer for the
        // next show; the viewer constructor sets the opposite.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // One source per sensor slot, numbered 1 to kSlots, so combo index s and sources_ index s
        // both stand for sensor s + 1.
        for (int s = 1; s <= kSlots; ++s)
            sources_.push_back(std::make_unique<trends::SensorPlotSource>(source, s));
        // build() must come after sources_ is filled, because its last step, fillSources(), lists
        // them in the sensor combo.
        build();
        // Starts with every channel of the first sensor (column -1), replacing any lines.
        useSource(0, -1, false);
        // The period is in seconds: 0.1 gives a 100 ms interval. Each timeout only asks tick(),
        // which decides whether anything is drawn.
        timer_.setInterval(static_cast<int>(period * 1000));
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

    // A viewer of recorded files, read on a thread of its own, with the
    // channels as `looks` has them.
    TrendView(const QStringList& paths, const TrendSource& looks,
              std::function<void(const QStringList&)> opener)
        : looks_(&looks), opener_(std::move(opener))
    {
        setObjectName(QStringLiteral("RECORDING_WINDOW"));
        QStringList names;
        for (const QString& p : paths)
            names << QFileInfo(p).fileName();
        setWindowTitle(QStringLiteral("Recording: %1").arg(names.join(QStringLiteral(", "))));
        // A viewer is deleted on close; its destructor waits for the loader thread first.
        setAttribute(Qt::WA_DeleteOnClose, true);
        build();
        // Stays until adopt() replaces it with the files' headers.
        info_->setWholeText(QStringLiteral("Reading %1 ...").arg(names.join(QStringLiteral(", "))));
        // Shared by the thread's lambda and the finished handler, so the vector lives as long as
        // either needs it. The loader writes it and the GUI thread reads it only after finished,
        // so the two never touch it at once.
        auto results = std::make_shared<std::vector<std::unique_ptr<trends::Recording>>>();
        // QThread::create runs the lambda on a new thread; paths is captured by value, so the
        // caller's list may go away.
        loader_ = QThread::create([paths, results] {
            for (const QString& p : paths)
                results->push_back(trends::ReadRecording(p.toStdString()));
        });
        // Parented to the window, the QThread object is deleted with it; the destructor's wait()
        // makes sure it has stopped running by then.
        loader_->setParent(this);
        // The signal comes from the loader thread, but with this as context the lambda is queued
        // to the window's thread, so adopt() builds sources and widgets on the GUI thread.
        connect(loader_, &QThread::finished, this, [this, results] { adopt(*results); });
        loader_->start();
        // The controls, the legend and the description follow the operator's changes.
        timer_.setInterval(static_cast<int>(kViewerPeriod * 1000));
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

    ~TrendView() override
    {
        // A viewer whose files are still being read blocks here until the reading ends; a live
        // window has no loader.
        if (loader_ != nullptr)
            loader_->wait();
    }

    QWidget* window() override { return this; }

    // Acts only when no current line's source has readings, which includes having no lines at all.
    // It then shows every channel of the first sensor that has readings; if none has any, the
    // lines stay as they are.
    void showSensorWithReadings() override
    {
        for (const PlotLine& l : plot_->lines())
            if (!l.source->empty())
                return;
        for (std::size_t s = 0; s < sources_.size(); ++s) {
            if (!sources_[s]->empty()) {
                useSource(static_cast<int>(s), -1, false);
                return;
            }
        }
    }

    // lastCost_ covers this draw plus the painting the plot reports since the previous call, and
    // drawnAt_ holds the start time; tick() uses both to space redraws.
    void redraw() override
    {
        const double started = clock();
        draw();
        // The last drawing's cost: this redraw and the painting since the one before.
        lastCost_ = clock() - started + plot_->takePaintSeconds();
        drawnAt_ = started;
    }

private:
    double clock() const
    {
        // A live window measures with its source's clock and a viewer with wall-clock seconds
        // since the epoch; either way the result is in seconds, matching the periods tick()
        // compares it with.
        return live_ != nullptr ? live_->now()
                                : static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    }

    // Creates every control without a parent; the layouts and setCentralWidget make the window own
    // them. plot_ must exist before buildMenus() and connectControls(), which wire to it, and
    // fillSources() comes last because it triggers no handlers but reads sources_.
    void build()
    {
        resize(980, 600);
        setAccessibleName(windowTitle());
        plot_ = new PlotWidget;
        plot_->setObjectName(QStringLiteral("TREND_PLOT"));
        plot_->setAccessibleName(QStringLiteral("Lines against time"));
        plot_->setToolTip(QStringLiteral(
            "Wheel: zoom time (Ctrl+wheel: values); drag: pan; Shift+drag: zoom to a rectangle; "
            "double click or 0: reset; arrows, Page Up/Down, Home/End: move; +/-: zoom; "
            "C: value cursor"));

        source_ = new QComboBox;
        source_->setObjectName(QStringLiteral("TREND_SENSOR"));
        source_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        source_->setMinimumContentsLength(16);
        channel_ = new QComboBox;
        channel_->setObjectName(QStringLiteral("TREND_CHANNEL"));
        auto* sourceLabel =
            new QLabel(live_ != nullptr ? QStringLiteral("&Sensor:") : QStringLiteral("&File:"));
        // The buddy takes the focus when the label's Alt+letter mnemonic is pressed.
        sourceLabel->setBuddy(source_);
        auto* channelLabel = new QLabel(QStringLiteral("C&hannel:"));
        channelLabel->setBuddy(channel_);
        auto* show = new QPushButton(QStringLiteral("Sho&w"));
        show->setObjectName(QStringLiteral("TREND_SHOW"));
        show->setToolTip(QStringLiteral("Plot only this sensor's channel (or all its channels)"));
        auto* add = new QPushButton(QStringLiteral("A&dd"));
        add->setObjectName(QStringLiteral("TREND_ADD"));
        add->setToolTip(QStringLiteral("Add this channel (or all its channels) to the plot"));
        auto* remove = new QPushButton(QStringLiteral("&Remove"));
        remove->setObjectName(QStringLiteral("TREND_REMOVE"));
        remove->setToolTip(QStringLiteral("Remove the selected lines from the plot"));

        span_ = new QComboBox;
        span_->setObjectName(QStringLiteral("TREND_SPAN"));
        // Each item's data is its minute count, which the span handler turns into milliseconds.
        for (int m : kSpanMinutes)
            span_->addItem(QStringLiteral("Last %1 min").arg(m), m);
        auto* spanLabel = new QLabel(QStringLiteral("&Window:"));
        spanLabel->setBuddy(span_);
        autoScale_ = new QCheckBox(QStringLiteral("&Auto scale"));
        autoScale_->setObjectName(QStringLiteral("TREND_AUTOSCALE"));
        autoScale_->setChecked(true);
        low_ = new QDoubleSpinBox;
        high_ = new QDoubleSpinBox;
        // The boxes start disabled to match the checked auto scale box. Without keyboard tracking,
        // valueChanged comes only on Enter or losing focus, so typing 100 does not set a range of
        // 1, then 10, then 100.
        for (QDoubleSpinBox* box : {low_, high_}) {
            box->setRange(-1e9, 1e9);
            box->setDecimals(2);
            box->setEnabled(false);
            box->setKeyboardTracking(false);
        }
        low_->setObjectName(QStringLiteral("TREND_MIN"));
        high_->setObjectName(QStringLiteral("TREND_MAX"));
        auto* lowLabel = new QLabel(QStringLiteral("fr&om"));
        lowLabel->setBuddy(low_);
        auto* highLabel = new QLabel(QStringLiteral("&to"));
        highLabel->setBuddy(high_);
        pause_ = new QPushButton(QStringLiteral("&Pause"));
        pause_->setObjectName(QStringLiteral("TREND_PAUSE"));
        pause_->setCheckable(true);
        pause_->setToolTip(QStringLiteral("Hold the view (recording goes on); scroll back with "
                                          "the bar below the plot"));
        auto* reset = new QPushButton(QStringLiteral("R&eset view"));
        reset->setObjectName(QStringLiteral("TREND_RESET"));

        auto* pick = new QHBoxLayout;
        pick->addWidget(sourceLabel);
        pick->addWidget(source_, 1);
        pick->addWidget(channelLabel);
        pick->addWidget(channel_);
        pick->addWidget(show);
        pick->addWidget(add);
        pick->addWidget(remove);
        auto* scale = new QHBoxLayout;
        scale->addWidget(spanLabel);
        scale->addWidget(span_);
        scale->addSpacing(12);
        scale->addWidget(autoScale_);
        scale->addWidget(lowLabel);
        scale->addWidget(low_);
        scale->addWidget(highLabel);
        scale->addWidget(high_);
        scale->addStretch(1);
        scale->addWidget(pause_);
        scale->addWidget(reset);
        // A viewer has no span or pause: those steer a followed live view.
        if (live_ == nullptr) {
            spanLabel->hide();
            span_->hide();
            pause_->hide();
        }

        legend_ = new QListWidget;
        legend_->setObjectName(QStringLiteral("TREND_LINES"));
        legend_->setAccessibleName(QStringLiteral("Lines"));
        legend_->setFixedWidth(kLegendWidth);
        legend_->setTextElideMode(Qt::ElideMiddle);
        legend_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        legend_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        legend_->setUniformItemSizes(true);
        legend_->setToolTip(QStringLiteral("Space shows or hides a line; Delete removes it"));

        scroll_ = new FocusScrollBar(Qt::Horizontal);
        scroll_->setObjectName(QStringLiteral("TREND_SCROLL"));
        scroll_->setAccessibleName(QStringLiteral("Position in time"));
        scroll_->setFocusPolicy(Qt::StrongFocus);

        info_ = new ElidedLabel;
        info_->setObjectName(QStringLiteral("TREND_INFO"));
        // The info line only shows in a viewer, where adopt() fills it with the files' headers.
        info_->setVisible(live_ == nullptr);

        auto* plotColumn = new QVBoxLayout;
        plotColumn->addWidget(info_);
        plotColumn->addWidget(plot_, 1);
        plotColumn->addWidget(scroll_);
        auto* middle = new QHBoxLayout;
        middle->addLayout(plotColumn, 1);
        middle->addWidget(legend_);
        auto* central = new QWidget;
        auto* all = new QVBoxLayout(central);
        all->addLayout(pick);
        all->addLayout(scale);
        all->addLayout(middle, 1);
        setCentralWidget(central);
        setTabOrder(source_, channel_);

        buildMenus();
        connectControls(show, add, remove, reset);
        fillSources();
    }

    QAction* action(QMenu* menu, const QString& text, const char* name)
    {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    }

    void buildMenus()
    {
        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        QAction* open = action(file, QStringLiteral("&Open recording..."), "TREND_OPEN");
        open->setShortcut(QKeySequence::Open);
        connect(open, &QAction::triggered, this, [this] { askForRecordings(); });
        file->addSeparator();
        QAction* png = action(file, QStringLiteral("Export as &PNG..."), "TREND_EXPORT_PNG");
        QAction* svg = action(file, QStringLiteral("Export as &SVG..."), "TREND_EXPORT_SVG");
        QAction* csv =
            action(file, QStringLiteral("Export readings in view as &CSV..."), "TREND_EXPORT_CSV");
        connect(png, &QAction::triggered, this, [this] { askForExport(Export::Png); });
        connect(svg, &QAction::triggered, this, [this] { askForExport(Export::Svg); });
        connect(csv, &QAction::triggered, this, [this] { askForExport(Export::Csv); });
        file->addSeparator();
        QAction* close = action(file, QStringLiteral("&Close"), "TREND_CLOSE");
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        connect(close, &QAction::triggered, this, &QWidget::close);

        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        QAction* reset = action(view, QStringLiteral("&Reset view"), "TREND_RESET_VIEW");
        // The menu's reset goes straight to the plot, like the button, the double click and the 0
        // key.
        connect(reset, &QAction::triggered, plot_, &PlotWidget::reset);

        // The plot's context menu: the same exports and the reset.
        plot_->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The menu's own QAction objects are reused, so the context menu and the File menu trigger
        // the same handlers.
        plot_->addAction(png);
        plot_->addAction(svg);
        plot_->addAction(csv);
        auto* gap = new QAction(plot_);
        gap->setSeparator(true);
        plot_->addAction(gap);
        plot_->addAction(reset);

        // Escape closes the window, which for a live window only hides it.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }

    // Every handler that changes the plot calls changed(), so the next tick() redraws. Handlers
    // return early while syncing_ is set, because sync(), draw() and fillLegend() set these
    // controls from the plot and must not feed the values back into it.
    void connectControls(QPushButton* show, QPushButton* add, QPushButton* remove,
                         QPushButton* reset)
    {
        // Picking another source only refills the channel list; the plot's lines change on Show or
        // Add.
        connect(source_, &QComboBox::currentIndexChanged, this, [this] {
            fillChannels();
            source_->setToolTip(source_->currentText());
        });
        // Channel data -1 (All channels) makes useSource() take every channel; Show replaces the
        // lines, Add keeps them.
        connect(show, &QPushButton::clicked, this, [this] {
            useSource(source_->currentIndex(), channel_->currentData().toInt(), false);
        });
        connect(add, &QPushButton::clicked, this, [this] {
            useSource(source_->currentIndex(), channel_->currentData().toInt(), true);
        });
        connect(remove, &QPushButton::clicked, this, [this] { removeSelectedLines(); });
        // The Delete shortcut works only while the legend has the focus, so Delete in a spin box
        // still edits text.
        auto* del = new QShortcut(QKeySequence::Delete, legend_);
        del->setContext(Qt::WidgetShortcut);
        connect(del, &QShortcut::activated, this, [this] { removeSelectedLines(); });
        // Legend row i is plot line i, because fillLegend() adds one item per line in order.
        // itemChanged also fires when draw() sets texts, which syncing_ filters out.
        connect(legend_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            if (syncing_)
                return;
            plot_->setLineShown(static_cast<std::size_t>(legend_->row(item)),
                                item->checkState() == Qt::Checked);
            changed();
        });
        connect(span_, &QComboBox::currentIndexChanged, this, [this] {
            // Minutes to milliseconds: 10 gives 10 * 60 * 1000 = 600000.
            plot_->setSpan(std::int64_t{span_->currentData().toInt()} * 60 * 1000);
            changed();
        });
        // The boxes are enabled even while syncing, so they always follow the box. Turning auto
        // scale off fixes the range at the boxes' values, which draw() keeps equal to the range
        // auto scale found.
        connect(autoScale_, &QCheckBox::toggled, this, [this](bool on) {
            low_->setEnabled(!on);
            high_->setEnabled(!on);
            if (syncing_)
                return;
            if (on)
                plot_->setAutoScale(true);
            else
                plot_->setValueRange(low_->value(), high_->value());
            changed();
        });
        for (QDoubleSpinBox* box : {low_, high_})
            connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
                // While auto scale is on, the boxes only show the range found and never set one.
                if (syncing_ || autoScale_->isChecked())
                    return;
                plot_->setValueRange(low_->value(), high_->value());
                changed();
            });
        connect(pause_, &QPushButton::toggled, this, [this](bool on) {
            if (syncing_)
                return;
            // Pause checked means the plot no longer follows the latest readings.
            plot_->setFollowing(!on);
            changed();
        });
        connect(reset, &QPushButton::clicked, plot_, &PlotWidget::reset);
        // The scroll value counts scrollUnit_ steps from the oldest reading, and the span shown is
        // kept. With first at 1000 ms, a unit of 1 ms and value 500, the view becomes 1500 to 1500
        // + span. Without readings nothing moves.
        connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
            if (syncing_)
                return;
            std::int64_t first = 0;
            std::int64_t last = 0;
            if (!plot_->dataSpan(first, last))
                return;
            const double span = static_cast<double>(plot_->viewTo() - plot_->viewFrom());
            const double from = static_cast<double>(first) + value * scrollUnit_;
            plot_->setView(from, from + span);
            changed();
        });
        // The plot's own mouse and keyboard changes are drawn on the next tick like the controls'
        // changes.
        connect(plot_, &PlotWidget::viewChanged, this, [this] { changed(); });
    }

    // Keeps the current index, clamped to the new count, so a list that shrinks still selects its
    // last item; with no sources it becomes -1. The blocker stops clear() and addItem() from
    // refilling channels each time, so fillChannels() runs once, below.
    void fillSources()
    {
        const int current = std::max(0, source_->currentIndex());
        const QSignalBlocker quiet(source_);
        source_->clear();
        for (const auto& s : sources_) {
            source_->addItem(s->title(false));
            source_->setItemData(source_->count() - 1, s->title(false), Qt::ToolTipRole);
        }
        source_->setCurrentIndex(std::min(current, source_->count() - 1));
        source_->setToolTip(source_->currentText());
        fillChannels();
    }

    // "All channels" with data -1 always comes first; an empty or out-of-range source index leaves
    // it as the only item.
    void fillChannels()
    {
        const QSignalBlocker quiet(channel_);
        channel_->clear();
        channel_->addItem(QStringLiteral("All channels"), -1);
        const int s = source_->currentIndex();
        if (s < 0 || static_cast<std::size_t>(s) >= sources_.size())
            return;
        const PlotSource& source = *sources_[static_cast<std::size_t>(s)];
        for (int c = 0; c < source.channels(); ++c)
            channel_->addItem(QString::fromStdString(source.look(c).label), c);
    }

    // Plots channel `column` of source `s` (every channel: -1), after the
    // lines there are (`add`) or instead of them.
    void useSource(int s, int column, bool add)
    {
        // Out-of-range indices, such as -1 from an empty combo, change nothing.
        if (s < 0 || static_cast<std::size_t>(s) >= sources_.size())
            return;
        const PlotSource* source = sources_[static_cast<std::size_t>(s)].get();
        // Add starts from the current lines, Show from none.
        std::vector<PlotLine> lines = add ? plot_->lines() : std::vector<PlotLine>{};
        for (int c = 0; c < source->channels(); ++c) {
            if (column >= 0 && c != column)
                continue;
            // A channel already plotted is not added again, so Add twice gives one line.
            const bool there = std::any_of(lines.begin(), lines.end(), [&](const PlotLine& l) {
                return l.source == source && l.column == c;
            });
            if (!there)
                lines.push_back({source, c, true});
        }
        {
            // Blocked, so the combo's handler does not refill channels as well as the explicit
            // call below.
            const QSignalBlocker quiet(source_);
            source_->setCurrentIndex(s);
        }
        fillChannels();
        // The lines go to the plot before fillLegend(), which reads them back from the plot.
        plot_->setLines(std::move(lines));
        fillLegend();
        changed();
    }

    // Relies on legend row i being plot line i, and keeps the unselected lines in order.
    void removeSelectedLines()
    {
        std::vector<PlotLine> lines;
        for (int i = 0; i < legend_->count(); ++i)
            if (!legend_->item(i)->isSelected())
                lines.push_back(plot_->lines()[static_cast<std::size_t>(i)]);
        plot_->setLines(std::move(lines));
        fillLegend();
        changed();
    }

    QString legendText(std::size_t i) const
    {
        const PlotLine& l = plot_->lines()[i];
        QString text = l.label();
        const ChannelLook look = l.source->look(l.column);
        const QString unit = QString::fromStdString(look.unit);
        // A live source with readings shows its latest value with the channel's gain and offset,
        // to six significant digits: raw 2.5 with gain 2 and offset 1 gives ": 6", then the unit.
        // Otherwise only the unit shows, in parentheses.
        if (l.source->live() && !l.source->empty()) {
            const double v = l.source->latest(l.column) * look.gain + look.offset;
            text += QStringLiteral(": %1").arg(QString::number(v, 'g', 6));
            if (!unit.isEmpty())
                text += QLatin1Char(' ') + unit;
        } else if (!unit.isEmpty()) {
            text += QStringLiteral(" (%1)").arg(unit); // "run.dat Pressure (bar)"
        }
        return text;
    }

    // Rebuilds every item: a swatch in the line's colour, a check box for shown, the source and
    // channel as tool tip. syncing_ keeps setCheckState() from reaching setLineShown(), and
    // textAt_ = now makes draw() wait a text period before rewriting the fresh texts.
    void fillLegend()
    {
        syncing_ = true;
        legend_->clear();
        for (std::size_t i = 0; i < plot_->lines().size(); ++i) {
            const PlotLine& l = plot_->lines()[i];
            QPixmap swatch(14, 14);
            swatch.fill(plot_->lineColour(i));
            auto* item = new QListWidgetItem(QIcon(swatch), legendText(i));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(l.shown ? Qt::Checked : Qt::Unchecked);
            item->setToolTip(QStringLiteral("%1, %2").arg(
                l.source->title(false), QString::fromStdString(l.source->look(l.column).label)));
            legend_->addItem(item);
        }
        syncing_ = false;
        textAt_ = clock();
    }

    // Only marks the view as changed; tick() decides when it is drawn.
    void changed() { viewChanged_ = true; }

    // The total count across all sources; tick() compares it with the count at the last draw to
    // tell whether readings came.
    std::uint64_t readingsSeen() const
    {
        std::uint64_t n = 0;
        for (const auto& s : sources_)
            n += s->count();
        return n;
    }

    void tick()
    {
        // A hidden window never draws, even if marked changed.
        if (!isVisible())
            return;
        if (!viewChanged_ && readingsSeen() == drawnCount_)
            return;
        // Drawing takes at most its share of the thread: a redraw that cost
        // c seconds waits c / share - c before the next one.
        const double now = clock();
        // With a draw costing c = 0.01 s and share 0.05, the next waits 0.01 / 0.05 - 0.01 = 0.19
        // s, so drawing takes 0.01 s of every 0.2 s. The viewer constructor leaves share_ at its
        // default.
        if (now - drawnAt_ < lastCost_ / share_ - lastCost_)
            return;
        // New readings alone move a followed plot by a pixel column at most
        // once per column's time, and change nothing in a held one but the
        // scroll bar: a redraw before then would draw the same picture. The
        // legend's values still come every kTextPeriod.
        if (!viewChanged_) {
            // Following 1 min over 600 columns is 100 ms a column, so a wait of 0.1 s; following
            // 60 min gives 6 s a column, cut to kTextPeriod's 0.5 s so the legend's values still
            // update.
            const double wait = plot_->following()
                                    ? std::min(plot_->columnMillis() / 1000.0, kTextPeriod)
                                    : kHeldPeriod;
            if (now - drawnAt_ < wait)
                return;
        }
        redraw();
    }

    void draw()
    {
        // What the operator changed is read out at once; new readings at
        // most every kTextPeriod.
        const bool operatorChange = viewChanged_;
        // Cleared before drawing, so a change the operator makes during the draw marks the next
        // tick.
        viewChanged_ = false;
        drawnCount_ = readingsSeen();
        // Sensor titles can change while the window is open, so every item is compared each draw
        // and only differing ones are set.
        if (live_ != nullptr && source_->count() > 0) {
            // Sensor names come with a run.
            for (int i = 0; i < source_->count(); ++i) {
                const QString title = sources_[static_cast<std::size_t>(i)]->title(false);
                if (source_->itemText(i) != title) {
                    source_->setItemText(i, title);
                    source_->setItemData(i, title, Qt::ToolTipRole);
                }
            }
        }
        // The plot takes its readings first, so sync() and the texts below see the new span, range
        // and following.
        plot_->refresh();
        sync();
        const double now = clock();
        // The texts update every kTextPeriod, on the first draw, and at once after an operator's
        // change.
        if (now - textAt_ >= kTextPeriod || drawnFirst_ || operatorChange) {
            textAt_ = now;
            drawnFirst_ = false;
            syncing_ = true;
            // The range auto scale found: with the values, not at every frame.
            if (low_->value() != plot_->valueLow())
                low_->setValue(plot_->valueLow());
            if (high_->value() != plot_->valueHigh())
                high_->setValue(plot_->valueHigh());
            for (int i = 0; i < legend_->count(); ++i) {
                const QString text = legendText(static_cast<std::size_t>(i));
                if (legend_->item(i)->text() != text)
                    legend_->item(i)->setText(text);
            }
            syncing_ = false;
            // Set only when it differs, as with the legend texts.
            const QString description = plot_->describe();
            if (plot_->accessibleDescription() != description)
                plot_->setAccessibleDescription(description);
        }
    }

    // The controls show the plot's view.
    void sync()
    {
        // Mirrors the plot into the controls; syncing_ makes their handlers ignore these sets.
        syncing_ = true;
        pause_->setChecked(!plot_->following());
        autoScale_->setChecked(plot_->autoScale());
        std::int64_t first = 0;
        std::int64_t last = 0;
        if (plot_->dataSpan(first, last)) {
            const double span = static_cast<double>(plot_->viewTo() - plot_->viewFrom());
            // whole counts both ends: readings from 0 to 999 ms span 1000 ms.
            const double whole = static_cast<double>(last + 1 - first);
            // A unit keeps the bar within about a million steps. Two hours (7200000 ms) with a 10
            // min view: unit 7.2 ms, range 0 to 916666, page step 83333, single step 8333 (a tenth
            // of a span).
            scrollUnit_ = std::max(1.0, std::max(whole, span) / 1e6);
            scroll_->setRange(0, static_cast<int>(std::max(0.0, whole - span) / scrollUnit_));
            scroll_->setPageStep(std::max(1, static_cast<int>(span / scrollUnit_)));
            scroll_->setSingleStep(std::max(1, static_cast<int>(span / 10 / scrollUnit_)));
            scroll_->setValue(static_cast<int>(
                (static_cast<double>(plot_->viewFrom()) - static_cast<double>(first)) /
                scrollUnit_));
        } else {
            // With no readings the bar has nothing to move over.
            scroll_->setRange(0, 0);
        }
        syncing_ = false;
    }

    // The recorded files are read: their lines, their headers, what was not read.
    void adopt(std::vector<std::unique_ptr<trends::Recording>>& results)
    {
        // Runs on the GUI thread once the loader has finished. A file with an error adds only a
        // problem text and no source; each readable one becomes a source that owns its recording,
        // with the channel looks of looks_.
        QStringList about;
        QStringList problems;
        for (auto& r : results) {
            const QString name = QFileInfo(QString::fromStdString(r->path)).fileName();
            if (!r->error.empty()) {
                problems << QStringLiteral("%1 cannot be read: %2")
                                .arg(name, QString::fromStdString(r->error));
                continue;
            }
            QStringList header{QStringLiteral("%1: Sensor: %2, %3 rows")
                                   .arg(name, QString::fromStdString(r->sensorName))
                                   .arg(r->rows())};
            for (const std::string& p : r->parameters)
                header << QString::fromStdString(p);
            about << header.join(QStringLiteral(", "));
            if (!r->problems.empty() || r->unreadLines > 0)
                problems << QStringLiteral("%1:\n%2").arg(
                    name, QString::fromStdString(r->problemText()).trimmed());
            // After the move r is empty, and results.clear() below drops these emptied pointers
            // with the unread recordings.
            sources_.push_back(std::make_unique<trends::RecordingPlotSource>(std::move(r), looks_));
        }
        results.clear();
        std::vector<PlotLine> lines;
        // A viewer opens with every channel of every file that was read, with the view reset to
        // the whole recording.
        for (const auto& s : sources_)
            for (int c = 0; c < s->channels(); ++c)
                lines.push_back({s.get(), c, true});
        plot_->setLines(std::move(lines));
        plot_->reset();
        fillSources();
        fillLegend();
        info_->setWholeText(about.join(QLatin1Char('\n')));
        // Dynamic properties anyone holding the window can read with property(): that the files
        // are read and what could not be read.
        setProperty("loaded", true);
        setProperty("problems", problems.join(QStringLiteral("\n\n")));
        redraw();
        if (!problems.isEmpty()) {
            // Not waited for: a run the operator is in goes on recording.
            auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Open recording"),
                                        QStringLiteral("Not everything could be read."),
                                        QMessageBox::Ok, this);
            box->setInformativeText(problems.join(QStringLiteral("\n\n")));
            box->setObjectName(QStringLiteral("RECORDING_PROBLEMS"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() shows the box without blocking; it deletes itself when closed.
            box->open();
        }
    }

    void askForRecordings()
    {
        auto* dialog = new QFileDialog(this, QStringLiteral("Open recording"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilters({QStringLiteral("Output files (*.dat *.txt *.csv *.log)"),
                                QStringLiteral("All files (*)")});
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The chosen files go to opener_, which opens them in a new viewer window, not this one.
        connect(dialog, &QFileDialog::filesSelected, this,
                [this](const QStringList& paths) { opener_(paths); });
        dialog->open();
    }

    enum class Export { Png, Svg, Csv };

    void askForExport(Export kind)
    {
        // The three tables are indexed by Export's order, Png, Svg, Csv, and must keep it.
        static const char* const titles[] = {"Export as PNG", "Export as SVG",
                                             "Export readings in view as CSV"};
        static const char* const filters[] = {"PNG image (*.png)", "SVG image (*.svg)",
                                              "CSV file (*.csv)"};
        static const char* const suffixes[] = {"png", "svg", "csv"};
        const auto k = static_cast<std::size_t>(kind);
        auto* dialog = new QFileDialog(this, QString::fromLatin1(titles[k]));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(QString::fromLatin1(filters[k]));
        dialog->setDefaultSuffix(QString::fromLatin1(suffixes[k]));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this,
                [this, kind](const QString& path) { exportTo(kind, path); });
        dialog->open();
    }

public:
    // Exports to `path` as its suffix says (png, svg, else csv), without asking.
    Q_INVOKABLE void exportTo(const QString& path)
    {
        // Compared in lower case, so "plot.PNG" exports a PNG; any other suffix, or none, gives
        // CSV.
        const QString suffix = QFileInfo(path).suffix().toLower();
        exportTo(suffix == QLatin1String("png")   ? Export::Png
                 : suffix == QLatin1String("svg") ? Export::Svg
                                                  : Export::Csv,
                 path);
    }

private:
    // Success without a note shows nothing; a note gives an information box and a failure a
    // warning naming the path.
    void exportTo(Export kind, const QString& path)
    {
        QString error;
        QString note;
        bool ok = false;
        switch (kind) {
        case Export::Png: ok = trends::ExportPng(*plot_, path, error); break;
        case Export::Svg: ok = trends::ExportSvg(*plot_, path, error); break;
        case Export::Csv: {
            const trends::CsvResult r = trends::ExportCsv(*plot_, path);
            ok = r.ok;
            error = r.error;
            // Set when the CSV lacks readings older than those kept whole, as the note explains.
            if (r.readingsOlder)
                note = QStringLiteral("Readings older than the ones kept whole are not in the "
                                      "file: the trends keep the last readings of each sensor "
                                      "whole and older ones as minimum and maximum only.");
            break;
        }
        }
        if (ok && note.isEmpty())
            return;
        auto* box = new QMessageBox(
            ok ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Export"),
            ok ? note : QStringLiteral("%1 could not be written: %2").arg(path, error),
            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

    // Set only in a live window; null in a viewer, which is how build() and clock() tell the two
    // apart.
    const TrendSource* live_ = nullptr;
    const TrendSource* looks_ = nullptr; // a viewer's channel labels and scales
    // Kept at 0.05 in a viewer, whose constructor sets no share.
    double share_ = 0.05;
    std::function<void(const QStringList&)> opener_;
    // Owns the sources; PlotLine::source points into them, so they must outlive the plot's lines.
    std::vector<std::unique_ptr<PlotSource>> sources_;
    PlotWidget* plot_ = nullptr;
    QComboBox* source_ = nullptr;
    QComboBox* channel_ = nullptr;
    QComboBox* span_ = nullptr;
    QCheckBox* autoScale_ = nullptr;
    QDoubleSpinBox* low_ = nullptr;
    QDoubleSpinBox* high_ = nullptr;
    QPushButton* pause_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QListWidget* legend_ = nullptr;
    ElidedLabel* info_ = nullptr;
    QThread* loader_ = nullptr;
    QTimer timer_;
    // Milliseconds per scroll bar step, set by sync() and used by the scroll handler.
    double scrollUnit_ = 1.0;
    bool syncing_ = false;
    // Starts true so the first visible tick draws.
    bool viewChanged_ = true;
    // Makes the first draw set the legend, range boxes and description.
    bool drawnFirst_ = true;
    // All ones, so the first count of readings always differs.
    std::uint64_t drawnCount_ = ~std::uint64_t{0};
    // Far in the past, so the first tick is never held back by the waits.
    double drawnAt_ = -1e9;
    double lastCost_ = 0.0;
    double textAt_ = -1e9;
};

// The plugin's factory: live windows for the program's sensors and viewers of recorded files.
class TrendPlotModule final : public QObject, public TrendPlotFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUARVEL_TREND_PLOT_IID)
    Q_INTERFACES(TrendPlotFactory)

public:
    TrendPlot* makePlot(const TrendSource& source, double period, double share) override
    {
        // Returns a new parentless live window; this module keeps no pointer to it.
        return new TrendView(source, period, share, opener(source));
    }
    QWidget* openRecordings(const QStringList& paths, const TrendSource& source) override
    {
        // An empty list opens no window.
        if (paths.isEmpty())
            return nullptr;
        auto* view = new TrendView(paths, source, opener(source));
        // QPointer becomes null when a viewer deletes itself on close, so the list never holds a
        // dangling window.
        recordings_.emplace_back(view);
        view->show();
        view->raise();
        view->activateWindow();
        return view;
    }
    void closeRecordings() override
    {
        // delete on a null pointer does nothing, so windows already closed are passed over.
        for (QPointer<QWidget>& w : recordings_)
            delete w.data();
        recordings_.clear();
    }

private:
    std::function<void(const QStringList&)> opener(const TrendSource& source)
    {
        // The opener holds this module and a reference to source, so a viewer opened from any
        // window uses the same TrendSource for its channel looks.
        return [this, &source](const QStringList& paths) { openRecordings(paths, source); };
    }
    std::vector<QPointer<QWidget>> recordings_;
};

} // namespace

#include "trend_view.moc"
