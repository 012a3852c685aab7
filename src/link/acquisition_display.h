// What the acquisition cycle shows on a slot's sensor display panel and
// sensor summary panel.
#pragma once

// The failure indicator on both of the slot's panels.
void ShowSlotFailure(int slot);
void HideSlotFailure(int slot);
// The text in the status display of both of the slot's panels.
void ShowSlotStatus(int slot, const char* text);

// ShowValues keeps a slot's reading for its displays; ShowPendingValues,
// which the cycle calls after every pass and in its waits, shows every kept
// reading, at most once per kDisplayPeriod unless all is true. So a polling
// pass shows its readings as it ends, and a fast stream refreshes the screen
// 25 times a second, always with the latest readings.
inline constexpr double kDisplayPeriod = 0.04; // seconds
void ShowPendingValues(bool all);
// Forgets kept readings and refresh times (at the start of a cycle).
void ResetShownValues();
