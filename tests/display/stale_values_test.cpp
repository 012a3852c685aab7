// Stale values on the sensor display panels, in a stream run of simulated
// sensors of which one goes quiet.
#include "acquisition/acquisition.h"
#include "display/stale_values.h"
#include "link/link_state.h"
#include "support/acquisition_test_support.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(StaleValuesTest, staleAfterThreeIntervalsOrTwoSecondsInAStream)
{
    struct Case {
        std::uint16_t mode, interval;
        double seconds;
    };
    // Stream mode gives 2 s whatever the interval; otherwise three intervals (1 gives 3 s, 10
    // gives 30 s), and an interval of 0 gives 2 s.
    for (const Case& c : {Case{kRecordModeStream, 0, 2.0}, Case{kRecordModeStream, 60, 2.0},
                          Case{kRecordModeCount, 1, 3.0}, Case{kRecordModePoll, 10, 30.0},
                          Case{kRecordModePoll, 0, 2.0}})
        EXPECT_EQ(StaleAfterSeconds(c.mode, c.interval), c.seconds)
            << "mode " << c.mode << ", interval " << c.interval;
    // 2.4 s is shown in whole seconds; 125 s splits into 2 min 5 s.
    EXPECT_EQ(StaleValueTip(2.4), "Stale: read 2 s ago");
    EXPECT_EQ(StaleValueTip(125.0), "Stale: read 2 min 5 s ago");
}

using StaleValuesRunTest = AcquisitionCycleTest;

int TextColour(int slot, int n)
{
    // Stays -1 if the attribute read leaves it unset.
    int colour = -1;
    GetCtrlAttribute(Panels().sensorDisplay[std::size_t(slot)], PAGEPC4_DATA(n), ATTR_TEXT_COLOR,
                     colour);
    return colour;
}

QString Tip(int slot, int n)
{
    return ControlWidget(Panels().sensorDisplay[std::size_t(slot)], PAGEPC4_DATA(n))->toolTip();
}

// A sensor whose data stop is greyed with its age in the tooltips after two
// seconds, the other stays as it was; when its data come again, its values
// are shown as before.
TEST_F(StaleValuesRunTest, quietSensorIsGreyedUntilItSendsAgain)
{
    // Two simulated TCP sensors at rate 50, on slots 1 and 2.
    SimulatedSlots sensors({"--rate", "50", "--tcp", "0", "--tcp", "0"});
    ASSERT_EQ(sensors.error(), "");
    // Colour and tooltips are recorded before the run, so restoration can be compared against
    // them.
    const int normal = TextColour(1, 1);
    const QString tip1 = Tip(1, 1); // the panel's own tooltips come back
    const QString tip16 = Tip(2, 16);
    SetRunSettings(kRecordModeStream, 0, 0);
    // RunCycle calls the lambda repeatedly; returning true ends the run, false keeps it going.
    enum { Filling, Quiet, Again } step = Filling;
    QElapsedTimer quietFor;
    double resumedAt = 0;
    const bool inTime = RunCycle(
        [&] {
            switch (step) {
            case Filling:
                // Both slots must hold readings before sensor 1 is silenced, otherwise there is
                // nothing to grey.
                if (SlotOf(1).sampleCount < 10 || SlotOf(2).sampleCount < 10)
                    return false;
                EXPECT_TRUE(sensors.sim().control("fault 1 silence/data on").startsWith("ok"));
                quietFor.start();
                step = Quiet;
                return false;
            case Quiet:
                // 2600 ms leaves a margin over the 2 s stream threshold.
                if (!quietFor.hasExpired(2600))
                    return false;
                // Recomputes the greying from the current ages so the checks do not depend on when
                // it would otherwise run.
                RefreshStaleValues();
                EXPECT_TRUE(SlotValuesStale(1));
                EXPECT_FALSE(SlotValuesStale(2));
                for (int n : {1, 16}) {
                    EXPECT_NE(TextColour(1, n), normal) << "DATA" << n;
                    EXPECT_TRUE(Tip(1, n).startsWith("Stale: read ")) << Tip(1, n).toStdString();
                    EXPECT_EQ(TextColour(2, n), normal) << "DATA" << n;
                }
                EXPECT_EQ(Tip(2, 16), tip16);
                EXPECT_TRUE(sensors.sim().control("fault 1 off").startsWith("ok"));
                // The sample count when data resume; five more samples prove that data really
                // arrive again.
                resumedAt = SlotOf(1).sampleCount;
                step = Again;
                return false;
            case Again:
                if (SlotOf(1).sampleCount < resumedAt + 5)
                    return false;
                RefreshStaleValues();
                EXPECT_FALSE(SlotValuesStale(1));
                EXPECT_EQ(TextColour(1, 1), normal);
                EXPECT_EQ(Tip(1, 1), tip1);
                return true;
            }
            return true;
        },
        20000);
    EXPECT_TRUE(inTime);
}

} // namespace
