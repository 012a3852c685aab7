// Alarm evaluation per reading: the alarm sink fed readings of sensors whose
// sixteen channels all have a gain, Low and High, through the session's sink
// list as the cycle hands them on. Prints ns per reading for values that
// stay inside (the common case), for values that sit in an alarm, and for
// readings of a sensor without channel settings.
#include "acquisition/alarms/alarm_sink.h"
#include "acquisition/session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double NanosecondsPerReading(AcquisitionSession& session, std::int16_t base, int readings)
{
    Reading r;
    r.slot = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < readings; ++i) {
        for (int c = 0; c < 16; ++c)
            r.values[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(base + (i + c) % 7);
        r.slot = 1 + i % 8;
        session.sinks().publishReading(r);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / readings;
}

} // namespace

int main(int argc, char** argv)
{
    const int readings = argc > 1 ? std::atoi(argv[1]) : 20'000'000;
    SteppedClock clock;
    AcquisitionSession session(clock);
    ChannelTable table;
    for (int s = 1; s <= 8; ++s) {
        const std::string name = "Sensor " + std::to_string(s);
        session.record().sensorName[static_cast<std::size_t>(s)] = name;
        SensorChannels& sensor = table.edit(name);
        sensor.staleAfter = 5;
        for (ChannelSettings& c : sensor.channels) {
            c.gain = 0.01;
            c.offset = 1.0;
            c.low = -50.0;
            c.high = 50.0;
            c.deadband = 0.5;
        }
    }
    AlarmSink alarms(session);
    alarms.setChannels(&table);
    int events = 0;
    alarms.addListener([&events](const AlarmEvent&) { ++events; });
    session.sinks().attach(alarms);
    session.sinks().start();

    std::printf("alarm evaluation, 8 sensors x 16 channels with limits, %d readings each run\n",
                readings);
    for (int round = 0; round < 2; ++round) {
        const double inside = NanosecondsPerReading(session, 100, readings);
        const int before = events;
        const double above = NanosecondsPerReading(session, 9000, readings);
        const int raised = events - before;
        std::printf("  inside the limits: %6.1f ns/reading; above High (alarms held): %6.1f "
                    "ns/reading (%d raises)\n",
                    inside, above, raised);
        NanosecondsPerReading(session, 100, 8); // clear them again
    }
    alarms.setChannels(nullptr);
    std::printf("  no channel settings: %6.1f ns/reading\n",
                NanosecondsPerReading(session, 100, readings));
    session.sinks().detach(alarms);
    std::printf("  no alarm sink (the loop and the sink list alone): %6.1f ns/reading\n",
                NanosecondsPerReading(session, 100, readings));
    return 0;
}
