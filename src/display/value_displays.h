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
