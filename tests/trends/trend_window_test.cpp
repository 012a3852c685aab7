// The trends window on the real widgets, fed by a stream run of simulated
// sensors that send the extremes of the 16-bit range.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "link/link_state.h"
#include "support/acquisition_test_support.h"
#include "trends/trend_plot.h"
#include "trends/trend_sink.h"
#include "trends/trend_window.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/window_session.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFile>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <set>

namespace {

class TrendWindowTest : public AcquisitionCycleTest {
protected:
    void TearDown() override
    {
        DiscardTrendsWindow();
        AcquisitionCycleTest::TearDown();
    }

    template <typename T> static T* part(const char* name)
    {
        return TrendsWindow()->findChild<T*>(QString::fromLatin1(name));
    }
    static QChart* chart() { return part<QChartView>("TREND_CHART")->chart(); }
    static QLineSeries* series(int channel)
    {
        return static_cast<QLineSeries*>(chart()->series().at(channel - 1));
    }
    static QValueAxis* valueAxis()
    {
        return static_cast<QValueAxis*>(chart()->axes(Qt::Vertical).at(0));
    }
    static qint64 shownEnd()
    {
        return static_cast<QDateTimeAxis*>(chart()->axes(Qt::Horizontal).at(0))
            ->max()
            .toMSecsSinceEpoch();
    }
    static void showSensor(int slot)
    {
        part<QComboBox>("TREND_SENSOR")->setCurrentIndex(slot - 1);
        RedrawTrendsWindow();
    }
    static std::set<int> valuesDrawn(int channel)
    {
        std::set<int> values;
        for (const QPointF& p : series(channel)->points())
            values.insert(static_cast<int>(p.y()));
        return values;
    }
};

// Values that jump between -32768 and 32767 every frame, and sensors that
// send only one of them: every point drawn is one of the values sent, both
// extremes lie within the auto-scaled axis, the legend shows each channel's
// latest value; Pause holds the view while the run records on, and letting
// go follows the latest readings again.
TEST_F(TrendWindowTest, extremeValuesAreDrawnWithinTheAxisAndPauseHoldsTheView)
{
    SimulatedSlots sensors({"--rate", "200",                              //
                            "--tcp", "0", "--signal", "extremes",         // 1
                            "--tcp", "0", "--signal", "constant:-32768",  // 2
                            "--tcp", "0", "--signal", "constant:32767"}); // 3
    ASSERT_EQ(sensors.error(), "");
    ShowTrendsWindow();
    ASSERT_NE(TrendsWindow(), nullptr);
    EXPECT_TRUE(TrendsWindow()->isWindow());
    EXPECT_FALSE(TrendsWindow()->isModal());
    SetRunSettings(kRecordModeStream, 0, 0);

    enum { Filling, Held, Following, Done } step = Filling;
    double heldAt = 0;
    qint64 heldEnd = 0;
    const bool inTime = RunCycle(
        [&] {
            const double samples = SlotOf(1).sampleCount;
            switch (step) {
            case Filling:
                if (SlotOf(2).sampleCount < 100 || SlotOf(3).sampleCount < 100 || samples < 100)
                    return false;
                showSensor(1);
                EXPECT_EQ(valuesDrawn(1), (std::set<int>{-32768, 32767}));
                EXPECT_EQ(valuesDrawn(16), (std::set<int>{-32768, 32767}));
                EXPECT_LE(valueAxis()->min(), -32768);
                EXPECT_GE(valueAxis()->max(), 32767);
                for (int s : {2, 3}) {
                    const int value = s == 2 ? -32768 : 32767;
                    showSensor(s);
                    EXPECT_EQ(valuesDrawn(5), std::set<int>{value}) << "sensor " << s;
                    EXPECT_LE(valueAxis()->min(), value);
                    EXPECT_GE(valueAxis()->max(), value);
                    EXPECT_EQ(part<QCheckBox>("TREND_CHANNEL_5")->text(),
                              QStringLiteral("DATA5: %1").arg(value));
                }
                showSensor(1);
                part<QPushButton>("TREND_PAUSE")->click();
                RedrawTrendsWindow();
                heldEnd = shownEnd();
                heldAt = samples;
                step = Held;
                return false;
            case Held:
                if (samples < heldAt + 100)
                    return false;
                RedrawTrendsWindow();
                EXPECT_EQ(shownEnd(), heldEnd) << "the held view moved";
                part<QPushButton>("TREND_PAUSE")->click();
                RedrawTrendsWindow();
                EXPECT_GT(shownEnd(), heldEnd) << "the view did not follow again";
                step = Following;
                return false;
            case Following:
            case Done: return true;
            }
            return true;
        },
        20000);
    EXPECT_TRUE(inTime);
    EXPECT_EQ(TrendHistory(1).count(), static_cast<std::uint64_t>(SlotOf(1).sampleCount));
}

// With auto scale off the axis shows the range asked for; channels that are
// not selected are not drawn.
TEST_F(TrendWindowTest, manualScaleAndChannelSelection)
{
    SimulatedSlots sensors({"--rate", "200", "--tcp", "0", "--signal", "extremes"});
    ASSERT_EQ(sensors.error(), "");
    SetRunSettings(kRecordModeStream, 0, 0);
    ASSERT_TRUE(RunCycle([] { return SlotOf(1).sampleCount >= 20; }, 20000));

    ShowTrendsWindow();
    part<QCheckBox>("TREND_AUTOSCALE")->setChecked(false);
    EXPECT_TRUE(part<QSpinBox>("TREND_MIN")->isEnabled());
    part<QSpinBox>("TREND_MIN")->setValue(-100);
    part<QSpinBox>("TREND_MAX")->setValue(250);
    part<QCheckBox>("TREND_CHANNEL_2")->setChecked(false);
    RedrawTrendsWindow();
    EXPECT_EQ(valueAxis()->min(), -100);
    EXPECT_EQ(valueAxis()->max(), 250);
    EXPECT_FALSE(series(2)->isVisible());
    EXPECT_TRUE(series(1)->isVisible());
    EXPECT_FALSE(series(1)->points().isEmpty());
}

// View > Trends comes after the View menu's own items, which stay as they
// were, and opens the window.
TEST_F(TrendWindowTest, viewMenuOffersTrendsAfterItsOwnItems)
{
    InstallTrendsMenuItem();
    auto* view = PanelWidget(panels().mainPanel)->findChild<QMenu*>(QStringLiteral("MENUBAR_VIEW"));
    ASSERT_NE(view, nullptr);
    QStringList texts;
    for (QAction* a : view->actions())
        if (!a->isSeparator())
            texts << a->objectName();
    EXPECT_EQ(texts, (QStringList{"MENUBAR_VIEW_PAGE1", "MENUBAR_VIEW_PAGE2",
                                  "MENUBAR_VIEW_SUMMARY", "MENUBAR_VIEW_TRENDS"}));
    view->actions().constLast()->trigger();
    ASSERT_NE(TrendsWindow(), nullptr);
    EXPECT_TRUE(TrendsWindow()->isVisible());
}

// The plot is a module found beside the program; a path that holds no such
// module is refused with a reason, not loaded.
TEST(TrendPlotModule, loadsFromTheProgramsLibraryFolderAndRefusesOtherFiles)
{
    QString error;
    EXPECT_NE(LoadTrendPlotModule(TrendPlotModulePath(), error), nullptr) << error.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAModule = dir.filePath(QStringLiteral("libquarvel-trends.so"));
    QFile text(notAModule);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a shared library\n");
    text.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), notAModule}) {
        error.clear();
        EXPECT_EQ(LoadTrendPlotModule(path, error), nullptr) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    // A missing module is named with where it was looked for.
    error.clear();
    const QString missing = dir.filePath(QStringLiteral("missing.so"));
    EXPECT_EQ(LoadTrendPlotModule(missing, error), nullptr);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_TRUE(error.contains(QCoreApplication::applicationDirPath())) << error.toStdString();
}

} // namespace
