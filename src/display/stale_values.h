// Stale values: a sensor's values on its sensor display panel that are older
// than three polling intervals (two seconds in a stream) are greyed, and each
// value's tooltip (which screen readers read as its description) tells its
// age, until the next reading of the sensor; during a run, the operator's
// screen reader is told as they go stale. After a run its last values stay
// greyed.
#pragma once

#include "core/readings/reading_sinks.h"

#include <cstdint>
#include <string>

// A sink that notes when each slot's latest reading was taken; the greying
// follows on its own timer, four times a second.
ReadingSink& StaleValueSink();

// Seconds after which a reading is stale: 2 in a stream (record mode 2),
// else three record intervals, and never less than 2 (an interval of 0
// polls as fast as the program can).
double StaleAfterSeconds(std::uint16_t recordMode, std::uint16_t recordInterval);
// The tooltip of a stale value.
std::string StaleValueTip(double ageSeconds);
// An age as the tooltip and the announcement say it: "7 s", "2 min 5 s".
std::string StaleAgeText(double ageSeconds);

// A sensor that did not answer at the start and is tried again during the
// run: its values are greyed, with this tooltip, until its first reading.
inline constexpr const char* kNotYetReadTip =
    "Not read yet: the sensor did not answer at the start; it is tried again";
void MarkSlotNotYetRead(int slot);

// Greys or restores each slot's values now (the timer calls it).
void RefreshStaleValues();
bool SlotValuesStale(int slot);
// Starts the timer (once the panels are loaded).
void StartStaleValueTimer();
