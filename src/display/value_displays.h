// The value displays as a sink: what the acquisition cycle's readings and
// link events show on a slot's sensor display panel and sensor summary panel.
//
// A reading is kept for the slot's displays and shown by the next catch-up,
// which the cycle calls after every pass and in its waits: every kept reading
// is shown at most once per kDisplayPeriod unless the cycle ends. So a polling
// pass shows its readings as it ends, and a fast stream refreshes the panels
// on the screen 25 times a second, those on a page not shown (or in a hidden
// window) twice a second, always with the latest readings. A reading also hides the
// slot's failure indicator; a missed reply shows it; a lost link, a stream
// that did not start and an output file that stops or resumes taking rows
// show their text in the status display.
#pragma once

#include "core/readings/reading_sinks.h"

#include <cstdint>
#include <functional>
#include <string>

class Clock;

inline constexpr double kDisplayPeriod = 0.04; // seconds
// Panels on a page that is not shown: a few times a second.
inline constexpr double kOffScreenDisplayPeriod = 0.5; // seconds

ReadingSink& ValueDisplaySink();
// The clock that times the refreshes: the window session's unless set
// (nullptr: the session's again). Not owned.
void SetValueDisplayClock(const Clock* clock);

// The failure indicator on both of the slot's panels.
void ShowSlotFailure(int slot);
void HideSlotFailure(int slot);
// The text in the status display of both of the slot's panels.
void ShowSlotStatus(int slot, const char* text);

// What a channel's value display tells beside the raw value it shows: a note
// (name, unit, engineering value, alarm state) for its tool tip and
// accessible description, and whether an alarm colours it. Given by whoever
// knows the channel settings; false: nothing to tell (the display as the
// panel made it).
struct ChannelNote {
    std::string text;
    bool alarm = false;
};
using ChannelNotes = std::function<bool(int slot, int channel, std::int16_t raw, ChannelNote&)>;
void SetChannelNotes(ChannelNotes notes);
// The notes of the slot's shown values again, at once (an alarm or the
// settings changed without a new value).
void RefreshChannelNotes(int slot);
// The background of a value display in alarm: black text on it keeps a
// contrast of 14:1.
inline constexpr int kAlarmBackground = 0xFFC8C8;
