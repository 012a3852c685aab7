// The trends window on the real widgets, fed by a stream run of simulated
// sensors that send the extremes of the 16-bit range.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "channels/window_channels.h"
#include "core/output/run_record.h"
#include "core/runtime/program_layout.h"
#include "link/link_state.h"
#include "support/acquisition_test_support.h"
#include "trends/trend_plot.h"
#include "trends/trend_sink.h"
#include "trends/trend_window.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/window_session.h"
#include "viewer_wait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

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
    static QWidget* plot() { return part<QWidget>("TREND_PLOT"); }
    static double low() { return plot()->property("valueLow").toDouble(); }
    static double high() { return plot()->property("valueHigh").toDouble(); }
    static qint64 shownEnd() { return plot()->property("viewTo").toLongLong(); }
    static void showSensor(int slot)
    {
        part<QComboBox>("TREND_SENSOR")->setCurrentIndex(slot - 1);
        part<QPushButton>("TREND_SHOW")->click();
        RedrawTrendsWindow();
    }
    static QString legend(int line)
    {
        return part<QListWidget>("TREND_LINES")->item(line - 1)->text();
    }
};

// Values that jump between -32768 and 32767 every frame, and sensors that
// send only one of them: both extremes lie within the auto-scaled axis, the
// legend shows each channel's latest value; Pause holds the view while the
// run records on, and letting go follows the latest readings again.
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
                EXPECT_LE(low(), -32768);
                EXPECT_GE(high(), 32767);
                for (int s : {2, 3}) {
                    const int value = s == 2 ? -32768 : 32767;
                    showSensor(s);
                    EXPECT_LE(low(), value) << "sensor " << s;
                    EXPECT_GE(high(), value) << "sensor " << s;
                    EXPECT_LT(high() - low(), 100) << "sensor " << s;
                    EXPECT_EQ(legend(5), QStringLiteral("S%1 DATA5: %2").arg(s).arg(value));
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

// With auto scale off the axis shows the range asked for; a line whose box
// is cleared is hidden, the others stay.
TEST_F(TrendWindowTest, manualScaleAndChannelSelection)
{
    SimulatedSlots sensors({"--rate", "200", "--tcp", "0", "--signal", "extremes"});
    ASSERT_EQ(sensors.error(), "");
    SetRunSettings(kRecordModeStream, 0, 0);
    ASSERT_TRUE(RunCycle([] { return SlotOf(1).sampleCount >= 20; }, 20000));

    ShowTrendsWindow();
    part<QCheckBox>("TREND_AUTOSCALE")->setChecked(false);
    EXPECT_TRUE(part<QDoubleSpinBox>("TREND_MIN")->isEnabled());
    part<QDoubleSpinBox>("TREND_MIN")->setValue(-100);
    part<QDoubleSpinBox>("TREND_MAX")->setValue(250);
    part<QListWidget>("TREND_LINES")->item(1)->setCheckState(Qt::Unchecked);
    RedrawTrendsWindow();
    EXPECT_EQ(low(), -100);
    EXPECT_EQ(high(), 250);
    const QString description = plot()->accessibleDescription();
    EXPECT_TRUE(description.startsWith(QStringLiteral("Plot of 15 lines")))
        << description.toStdString();
}

// A channel with settings is plotted by its name, in engineering values,
// with its unit under the value axis: live by the sensor's name in the last
// run, and in a recording by the sensor named in its header.
TEST_F(TrendWindowTest, channelSettingsNameScaleAndUnitLiveAndRecordedLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProgramLayout layout;
    layout.resourceDirectory = QCoreApplication::applicationDirPath().toStdString();
    layout.programDirectory = dir.path().toStdString();
    ASSERT_TRUE(ApplyProgramLayout(layout));
    struct Restore {
        ~Restore()
        {
            DiscardTrendsWindow();
            ResetWindowChannels();
            ResetProgramLayout();
        }
    } restore;
    ChannelTable table;
    ChannelSettings& pressure = table.edit("Pump 2").channels[1];
    pressure.name = "Pressure";
    pressure.unit = "bar";
    pressure.gain = 0.01;
    std::string error;
    ASSERT_TRUE(ApplyWindowChannels(table, error)) << error;

    TheRunRecord().sensorName[1] = "Pump 2";
    ShowTrendsWindow();
    auto* channel = part<QComboBox>("TREND_CHANNEL");
    EXPECT_EQ(channel->itemText(2), QStringLiteral("Pressure"));
    EXPECT_EQ(channel->itemText(3), QStringLiteral("DATA3"));

    const QString path = dir.filePath(QStringLiteral("run.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\tData Monitoring Results \r\n\r\nSensor:\tPump 2\r\n\r\n"
               "DATE\tTIME\tData2\tData9\t\r\n");
    for (int k = 0; k < 100; ++k)
        file.write(QStringLiteral("12-17-2026\t10:00:%1\t%2\t-5\t\r\n")
                       .arg(k / 10, 2, 10, QLatin1Char('0'))
                       .arg(k * 10)
                       .toLatin1());
    file.close();
    QWidget* viewer = OpenRecordings({path});
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(WaitUntilRead(viewer));
    auto* lines = viewer->findChild<QListWidget*>(QStringLiteral("TREND_LINES"));
    ASSERT_EQ(lines->count(), 2);
    EXPECT_EQ(lines->item(0)->text(), QStringLiteral("run.dat Pressure (bar)"));
    EXPECT_EQ(lines->item(1)->text(), QStringLiteral("run.dat DATA9"));
    lines->item(1)->setCheckState(Qt::Unchecked);
    auto* recorded = viewer->findChild<QWidget*>(QStringLiteral("TREND_PLOT"));
    EXPECT_EQ(recorded->property("valueUnits").toString(), QStringLiteral("bar"));
    // 0 to 990 raw: 0 to 9.9 bar.
    EXPECT_LT(recorded->property("valueLow").toDouble(), 0.0);
    EXPECT_GT(recorded->property("valueHigh").toDouble(), 9.9);
    EXPECT_LT(recorded->property("valueHigh").toDouble(), 11.0);
    // The viewer's description follows what the operator shows.
    QElapsedTimer waited;
    waited.start();
    while (!recorded->accessibleDescription().startsWith(QStringLiteral("Plot of 1 line")) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(recorded->accessibleDescription().startsWith(QStringLiteral("Plot of 1 line")))
        << recorded->accessibleDescription().toStdString();
    EXPECT_TRUE(recorded->accessibleDescription().contains(QStringLiteral(" bar")))
        << recorded->accessibleDescription().toStdString();
}

// View > Trends comes after the View menu's own items, which stay as they
// were, and opens the window; File > Open recording... comes after the File
// menu's own items.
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
    auto* file = PanelWidget(panels().mainPanel)->findChild<QMenu*>(QStringLiteral("MENUBAR_FILE"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions().constLast()->objectName(),
              QStringLiteral("MENUBAR_FILE_OPEN_RECORDING"));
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
