// The value displays' refresh: panels on the screen at screen rate, panels on
// a page that is not shown less often, every panel at the end of the cycle.
#include "core/runtime/clock.h"
#include "display/value_displays.h"
#include "support/panel_set_fixture.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

#include <gtest/gtest.h>

namespace {

using ValueDisplaysTest = PanelSetFixture;

int DataShown(int slot)
{
    int value = -1;
    GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_DATA(1), value);
    return value;
}

double SamplesOnSummary(int slot)
{
    double value = -1;
    GetCtrlVal(Panels().sensorSummary[static_cast<std::size_t>(slot)], PAGEPC8_SAMPLES, value);
    return value;
}

TEST_F(ValueDisplaysTest, panelsOffTheScreenAreRefreshedLessOftenAndAllAtTheEnd)
{
    DisplayPanel(Panels().mainPanel);
    DisplayPanel(Panels().firstPage); // sensors 1 to 4
    SteppedClock clock;
    SetValueDisplayClock(&clock);
    struct ClockBack {
        ~ClockBack() { SetValueDisplayClock(nullptr); }
    } clockBack;
    ReadingSink& sink = ValueDisplaySink();
    sink.cycleStarts();
    auto give = [&](std::int16_t value) {
        for (const int slot : {1, 5}) {
            Reading reading{slot, {}, {}, static_cast<std::uint64_t>(value)};
            reading.values.fill(value);
            sink.takeReading(reading);
        }
    };
    give(1);
    sink.catchUp(false); // the first refresh shows every panel
    EXPECT_EQ(DataShown(1), 1);
    EXPECT_EQ(DataShown(5), 1);
    EXPECT_EQ(SamplesOnSummary(1), 1);

    clock.advance(kDisplayPeriod + 0.02);
    give(2);
    sink.catchUp(false);
    EXPECT_EQ(DataShown(1), 2);
    EXPECT_EQ(DataShown(5), 1);        // on the second page, not shown
    EXPECT_EQ(SamplesOnSummary(1), 1); // on the summary page, not shown

    sink.catchUp(true); // the cycle ends: everything as it is
    EXPECT_EQ(DataShown(5), 2);
    EXPECT_EQ(SamplesOnSummary(1), 2);
    EXPECT_EQ(SamplesOnSummary(5), 2);
}

} // namespace
