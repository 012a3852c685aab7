// Readings reach the attached sinks; a sink detached while a reading is handed
// out, by itself or by another sink, gets nothing more.
#include "core/readings/reading_sinks.h"
#include "core/runtime/clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CountingSink final : ReadingSink {
    int readings = 0;
    std::function<void()> onReading;
    void takeReading(const Reading& /*reading*/) override
    {
        ++readings;
        if (onReading)
            onReading();
    }
};

class ReadingSinksTest : public ::testing::Test {
protected:
    SinkList sinks{SystemClock()};
};

TEST_F(ReadingSinksTest, sinkDetachedWhileAReadingIsHandedOutGetsNoMore)
{
    CountingSink first;
    CountingSink second;
    CountingSink third;
    ASSERT_TRUE(sinks.attach(first));
    ASSERT_TRUE(sinks.attach(second));
    ASSERT_TRUE(sinks.attach(third));
    first.onReading = [&] { sinks.detach(second); };
    second.onReading = [&] { sinks.detach(second); };
    sinks.publishReading(Reading{});
    EXPECT_EQ(first.readings, 1);
    EXPECT_EQ(second.readings, 0); // detached by the first before its turn
    EXPECT_EQ(third.readings, 1);

    // Attached again, it detaches itself: the sinks after it still get the reading.
    ASSERT_TRUE(sinks.attach(second));
    first.onReading = nullptr;
    sinks.publishReading(Reading{});
    sinks.publishReading(Reading{});
    EXPECT_EQ(first.readings, 3);
    EXPECT_EQ(second.readings, 1);
    EXPECT_EQ(third.readings, 3);
}

} // namespace
