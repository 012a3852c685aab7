// The plot module's windows on real widgets, fed by histories filled here
// and by recorded files written here: the drawn envelope, zoom, pan,
// cursor, export, the lines' colours, fit and the recording viewer.
#include "trends/plot/plot_palette.h"
#include "trends/trend_plot.h"
#include "trends/trend_window.h"
#include "viewer_wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using trends::SlotHistory;
using trends::Values;

class FilledSource final : public TrendSource {
public:
    FilledSource()
    {
        for (auto& h : histories_)
            h = std::make_unique<SlotHistory>();
    }
    const SlotHistory& history(int slot) const override
    {
        return *histories_[static_cast<std::size_t>(slot)];
    }
    SlotHistory& fill(int slot) { return *histories_[static_cast<std::size_t>(slot)]; }
    std::string sensorName(int slot) const override
    {
        return names_[static_cast<std::size_t>(slot)];
    }
    void name(int slot, std::string n) { names_[static_cast<std::size_t>(slot)] = std::move(n); }
    double now() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

private:
    std::array<std::unique_ptr<SlotHistory>, 9> histories_;
    std::array<std::string, 9> names_;
    QElapsedTimer clock_{};
};

TrendPlotFactory* Factory()
{
    QString error;
    static TrendPlotFactory* factory = LoadTrendPlotModule(TrendPlotModulePath(), error);
    return factory;
}

// A ±1000 sine of 100 readings a period on every channel, `rate` readings a
// second for `seconds`, ending now.
void FillSine(SlotHistory& h, int rate, std::int64_t seconds)
{
    const std::int64_t end = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t n = rate * seconds;
    for (std::int64_t i = 0; i < n; ++i) {
        Values v;
        v.fill(static_cast<std::int16_t>(
            std::lround(1000 * std::sin(2 * M_PI * static_cast<double>(i) / 100.0))));
        h.add(end - seconds * 1000 + i * 1000 / rate, v);
    }
}

class PlotViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Factory(), nullptr);
        source_ = std::make_unique<FilledSource>();
    }
    void TearDown() override
    {
        delete window_;
        Factory()->closeRecordings();
    }
    QWidget* open()
    {
        plot_ = Factory()->makePlot(*source_, 0.04, 0.05);
        window_ = plot_->window();
        plot_->showSensorWithReadings();
        window_->resize(980, 600);
        window_->show();
        plot_->redraw();
        return window_;
    }
    template <typename T = QWidget> T* part(const char* name) const
    {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    QWidget* plotWidget() const { return part("TREND_PLOT"); }
    qint64 viewFrom() const { return plotWidget()->property("viewFrom").toLongLong(); }
    qint64 viewTo() const { return plotWidget()->property("viewTo").toLongLong(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(plotWidget(), static_cast<Qt::Key>(k), m);
        plot_->redraw();
    }

    std::unique_ptr<FilledSource> source_;
    TrendPlot* plot_ = nullptr;
    QWidget* window_ = nullptr;
};

// The drawn picture of a fast sine: in every pixel column of the plot the
// line's pixels reach from -1000 to 1000 (a pixel's worth either way), over
// the whole minute, the readings kept whole and the ones before them alike.
TEST_F(PlotViewTest, aFastSineIsDrawnWithItsWholeEnvelopeInEveryColumn)
{
    FillSine(source_->fill(1), 1000, 70);
    open();
    // One line, on a fixed scale.
    auto* lines = part<QListWidget>("TREND_LINES");
    ASSERT_EQ(lines->count(), 16);
    for (int i = 1; i < lines->count(); ++i)
        lines->item(i)->setCheckState(Qt::Unchecked);
    part<QAbstractButton>("TREND_AUTOSCALE")->click();
    auto* low = part<QDoubleSpinBox>("TREND_MIN");
    auto* high = part<QDoubleSpinBox>("TREND_MAX");
    low->setValue(-1200);
    high->setValue(1200);
    plot_->redraw();
    ASSERT_EQ(plotWidget()->property("valueLow").toDouble(), -1200);
    ASSERT_EQ(plotWidget()->property("valueHigh").toDouble(), 1200);

    const QImage image = plotWidget()->grab().toImage();
    const QRect area = plotWidget()->property("plotArea").toRect();
    const QColor colour = trends::LineColour(0, plotWidget()->palette().color(QPalette::Base));
    auto valueAt = [&](int y) { return 1200.0 - 2400.0 * (y - area.top()) / (area.height() - 1); };
    const double pixel = 2400.0 / (area.height() - 1);
    int columns = 0;
    int wrong = 0;
    for (int x = area.left() + 1; x < area.right() - 1; ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixelColor(x, y) == colour) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        ++columns;
        const bool whole = top >= 0 && std::abs(valueAt(top) - 1000) <= 1.5 * pixel &&
                           std::abs(valueAt(bottom) + 1000) <= 1.5 * pixel;
        if (!whole && wrong++ < 5)
            ADD_FAILURE() << "column " << x - area.left() << " drawn from "
                          << (bottom < 0 ? 0 : valueAt(bottom)) << " to "
                          << (top < 0 ? 0 : valueAt(top));
    }
    EXPECT_GT(columns, 500);
    EXPECT_EQ(wrong, 0);
}

// Keys, wheel and mouse move the view as their help says; a live plot
// follows the latest readings until moved, and End or 0 follows again.
TEST_F(PlotViewTest, keysWheelAndMouseZoomAndPanTheView)
{
    FillSine(source_->fill(1), 100, 600);
    open();
    part<QComboBox>("TREND_SPAN")->setCurrentIndex(1); // 10 minutes
    plot_->redraw();
    QWidget* plot = plotWidget();
    const qint64 latest = source_->history(1).latestTime() + 1;
    EXPECT_TRUE(plot->property("following").toBool());
    EXPECT_EQ(viewTo(), latest);
    const qint64 span = viewTo() - viewFrom();
    EXPECT_EQ(span, 600000);

    key(Qt::Key_Plus); // following: zoom in at the latest readings
    EXPECT_TRUE(plot->property("following").toBool());
    EXPECT_EQ(viewTo() - viewFrom(), span / 2);
    key(Qt::Key_Minus);
    EXPECT_EQ(viewTo() - viewFrom(), span);
    key(Qt::Key_Left);
    EXPECT_FALSE(plot->property("following").toBool());
    EXPECT_TRUE(part<QAbstractButton>("TREND_PAUSE")->isChecked());
    EXPECT_EQ(viewTo(), latest - span / 10);
    key(Qt::Key_PageUp);
    EXPECT_EQ(viewTo(), latest - span / 10 - span);
    key(Qt::Key_Home);
    EXPECT_EQ(viewFrom(), source_->history(1).oldestTime());
    key(Qt::Key_End);
    EXPECT_TRUE(plot->property("following").toBool());
    EXPECT_EQ(viewTo(), latest);

    const double low = plot->property("valueLow").toDouble();
    const double high = plot->property("valueHigh").toDouble();
    key(Qt::Key_Up);
    EXPECT_FALSE(part<QAbstractButton>("TREND_AUTOSCALE")->property("checked").toBool());
    EXPECT_DOUBLE_EQ(plot->property("valueLow").toDouble(), low + (high - low) / 10);
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(plot->property("valueHigh").toDouble() - plot->property("valueLow").toDouble(),
                (high - low) / 2, 1e-6);

    // The wheel zooms time around the pointer; a drag pans; Shift+drag
    // zooms to the rectangle.
    const QRect area = plot->property("plotArea").toRect();
    const QPoint middle = area.center();
    QWheelEvent wheel(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    plot_->redraw();
    EXPECT_NEAR(static_cast<double>(viewTo() - viewFrom()), static_cast<double>(span) * 0.8, 2);
    const qint64 before = viewFrom();
    const auto zoomed = static_cast<double>(viewTo() - viewFrom());
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(plot, middle + QPoint(area.width() / 4, 0));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, middle + QPoint(area.width() / 4, 0));
    plot_->redraw();
    EXPECT_NEAR(static_cast<double>(before - viewFrom()), zoomed / 4, zoomed / 100);
    const QPoint a = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
    const QPoint b = area.topLeft() + QPoint(area.width() / 2, area.height() / 2);
    QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, a);
    QTest::mouseMove(plot, b);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, b);
    plot_->redraw();
    EXPECT_NEAR(static_cast<double>(viewTo() - viewFrom()), zoomed / 4, zoomed / 50);

    // The cursor reads time and value of each shown line.
    key(Qt::Key_C);
    const QString cursor = plot->property("cursorText").toString();
    EXPECT_TRUE(cursor.contains(QStringLiteral("S1 DATA1: "))) << cursor.toStdString();
    EXPECT_TRUE(plot->accessibleDescription().isEmpty() ||
                plot->accessibleDescription().startsWith(QStringLiteral("Plot of 16 lines")));

    key(Qt::Key_0);
    EXPECT_TRUE(plot->property("following").toBool());
    EXPECT_TRUE(part<QAbstractButton>("TREND_AUTOSCALE")->property("checked").toBool());
}

// Channels of several sensors on one plot, each line in a colour of its
// own that stands out 3:1 from a light and a dark plot background.
TEST_F(PlotViewTest, linesOfSeveralSensorsInDistinctColours)
{
    FillSine(source_->fill(1), 100, 10);
    FillSine(source_->fill(2), 100, 10);
    open();
    auto* sensor = part<QComboBox>("TREND_SENSOR");
    auto* channel = part<QComboBox>("TREND_CHANNEL");
    sensor->setCurrentIndex(1);
    channel->setCurrentIndex(3); // DATA3
    part<QAbstractButton>("TREND_ADD")->click();
    auto* lines = part<QListWidget>("TREND_LINES");
    ASSERT_EQ(lines->count(), 17);
    EXPECT_TRUE(lines->item(16)->text().startsWith(QStringLiteral("S2 DATA3: ")));
    lines->setCurrentRow(0);
    part<QAbstractButton>("TREND_REMOVE")->click();
    EXPECT_EQ(lines->count(), 16);

    for (const QColor background : {QColor(Qt::white), QColor(0x1e1e1e), QColor(Qt::black)}) {
        for (int i = 0; i < 16; ++i) {
            const QColor c = trends::LineColour(i, background);
            EXPECT_GE(trends::ContrastRatio(c, background), 3.0)
                << i << " on " << background.name().toStdString();
            for (int j = 0; j < i; ++j)
                EXPECT_NE(c, trends::LineColour(j, background)) << i << " " << j;
        }
    }
}

// The view as PNG and SVG, the readings in view as CSV, where a name that
// a spreadsheet would take for a formula stays text.
TEST_F(PlotViewTest, exportsTheViewAndTheReadingsInView)
{
    source_->name(1, "=cmd|' /C calc'!A0");
    SlotHistory& h = source_->fill(1);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 50; ++i) {
        Values v{};
        v[0] = static_cast<std::int16_t>(i);
        v[2] = static_cast<std::int16_t>(-i);
        h.add(now - 5000 + i * 100, v);
    }
    open();
    auto* lines = part<QListWidget>("TREND_LINES");
    for (int i = 0; i < lines->count(); ++i)
        lines->item(i)->setCheckState(i == 0 || i == 2 ? Qt::Checked : Qt::Unchecked);
    plot_->redraw();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"TREND_EXPORT_PNG", "TREND_EXPORT_SVG", "TREND_EXPORT_CSV"}) {
        auto* action = window_->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(plotWidget()->actions().contains(action)) << name << " not in the context menu";
    }
    const QString png = dir.filePath(QStringLiteral("view.png"));
    const QString svg = dir.filePath(QStringLiteral("view.svg"));
    const QString csv = dir.filePath(QStringLiteral("view.csv"));
    for (const QString& path : {png, svg, csv})
        ASSERT_TRUE(QMetaObject::invokeMethod(window_, "exportTo", Q_ARG(QString, path)))
            << path.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.size(), plotWidget()->size());
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svgFile.readAll().contains("<svg"));
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csvFile.readAll().split('\n');
    ASSERT_EQ(rows.size(), 52); // header, 50 readings, the empty rest
    EXPECT_EQ(rows[0], "time,sensor,DATA1,DATA3\r");
    EXPECT_TRUE(rows[50].endsWith(",\"'Sensor 1: =cmd|' /C calc'!A0\",49,-49\r") ||
                rows[50].endsWith(",'Sensor 1: =cmd|' /C calc'!A0,49,-49\r") ||
                rows[50].endsWith(",Sensor 1: =cmd|' /C calc'!A0,49,-49\r"))
        << rows[50].toStdString();
}

// Escape closes; the scroll bar and the plot take the focus and show it;
// the window is a window to screen readers, the plot has a description and
// the legend reads each line's value; with 40-character sensor names the
// window still fits 1024 x 768.
TEST_F(PlotViewTest, keyboardScreenReadersAndASmallScreen)
{
    for (int s = 1; s <= 8; ++s)
        source_->name(s, std::string(40, static_cast<char>('A' + s)));
    FillSine(source_->fill(1), 100, 10);
    open();
    EXPECT_LE(window_->minimumSizeHint().width(), 1024);
    EXPECT_LE(window_->sizeHint().width(), 1024);
    EXPECT_LE(window_->minimumSizeHint().height(), 700);
    window_->resize(1024, 700);
    auto* sensor = part<QComboBox>("TREND_SENSOR");
    EXPECT_LE(sensor->minimumSizeHint().width(), 300);
    EXPECT_EQ(sensor->toolTip(), QStringLiteral("Sensor 1: ") + QString(40, QLatin1Char('B')));

    auto* scroll = part<QScrollBar>("TREND_SCROLL");
    EXPECT_EQ(scroll->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    for (QWidget* w : {static_cast<QWidget*>(scroll), plotWidget()}) {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
        const QImage focused = w->grab().toImage();
        part<QComboBox>("TREND_SPAN")->setFocus();
        const QImage unfocused = w->grab().toImage();
        EXPECT_NE(focused, unfocused) << w->objectName().toStdString() << ": focus not visible";
    }

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window_);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Window);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Trends"));
    plot_->redraw();
    EXPECT_TRUE(
        plotWidget()->accessibleDescription().startsWith(QStringLiteral("Plot of 16 lines")))
        << plotWidget()->accessibleDescription().toStdString();
    auto* lines = part<QListWidget>("TREND_LINES");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lines);
    ASSERT_NE(list, nullptr);
    bool found = false;
    for (int i = 0; i < list->childCount(); ++i) {
        const QString name = list->child(i)->text(QAccessible::Name);
        found = found || name.startsWith(QStringLiteral("S1 DATA1: "));
    }
    EXPECT_TRUE(found) << "no line's value is read";

    QTest::keyClick(plotWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
}

// The legend's values follow new readings within about half a second at
// every span, also at the hour, where a followed plot moves by a pixel
// column only every few seconds.
TEST_F(PlotViewTest, theLegendsValuesFollowNewReadingsAtTheLongestSpan)
{
    FillSine(source_->fill(1), 100, 10);
    open();
    part<QComboBox>("TREND_SPAN")->setCurrentIndex(2); // Last 60 min
    QTest::qWait(200);
    Values v;
    v.fill(777);
    source_->fill(1).add(QDateTime::currentMSecsSinceEpoch(), v);
    auto* lines = part<QListWidget>("TREND_LINES");
    QElapsedTimer waited;
    waited.start();
    while (lines->item(0)->text() != QStringLiteral("S1 DATA1: 777") && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(lines->item(0)->text(), QStringLiteral("S1 DATA1: 777"));
}

// Recorded files open in a viewer with their header shown; a damaged file
// opens what is readable and names the lines that are not.
TEST_F(PlotViewTest, recordedFilesOpenInTheViewer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const std::string& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return f.fileName();
    };
    const std::string header = "\tData Monitoring Results \r\n\r\nSensor:\tPump 2\r\n"
                               "Parameter 1:\tA7\r\n\r\nDATE\tTIME\tData2\tData9\t\r\n";
    std::string rows; // lines 7 to 106
    for (int s = 0; s < 10; ++s)
        for (int k = 0; k < 10; ++k)
            rows += "12-17-2026\t10:00:0" + std::to_string(s) + "\t" + std::to_string(s * 10 + k) +
                    "\t-5\t\r\n";
    const QString goodPath = write("run_Pump 2.dat", header + rows);
    // 93 rows (lines 7 to 99), a damaged one and one cut off.
    std::size_t cut = 0;
    for (int i = 0; i < 93; ++i)
        cut = rows.find('\n', cut) + 1;
    const QString badPath =
        write("run_Cut.dat", header + rows.substr(0, cut) + "12-17-2026\t10:00:09\tx\t1\t\r\n" +
                                 "12-17-2026\t10:00:09\t1");
    const FilledSource looks;
    QWidget* viewer = Factory()->openRecordings({goodPath, badPath}, looks);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(WaitUntilRead(viewer));
    EXPECT_TRUE(viewer->windowTitle().startsWith(QStringLiteral("Recording: run_Pump 2.dat")));
    auto* lines = viewer->findChild<QListWidget*>(QStringLiteral("TREND_LINES"));
    ASSERT_EQ(lines->count(), 4);
    EXPECT_EQ(lines->item(1)->text(), QStringLiteral("run_Pump 2.dat DATA9"));
    auto* info = viewer->findChild<QLabel*>(QStringLiteral("TREND_INFO"));
    EXPECT_TRUE(
        info->toolTip().contains(QStringLiteral("Sensor: Pump 2, 100 rows, Parameter 1: A7")))
        << info->toolTip().toStdString();
    const QString problems = viewer->property("problems").toString();
    EXPECT_TRUE(problems.contains(QStringLiteral("run_Cut.dat"))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("line 100: damaged value")))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("line 101: the row is cut off")))
        << problems.toStdString();
    // The whole span is shown: ten seconds, the last row 900 ms into its second.
    QWidget* plot = viewer->findChild<QWidget*>(QStringLiteral("TREND_PLOT"));
    EXPECT_EQ(plot->property("viewTo").toLongLong() - plot->property("viewFrom").toLongLong(),
              9901);
}

} // namespace
