// The connection set-up panel (the connection under test, slot 0) and the
// connection step of a run.
#pragma once

#include <array>

inline constexpr int kAddressHistoryLength = 10; // most recent first, no duplicates

// Stops a stream, sends the check request to the current slot and shows the
// check text or "TIMEOUT" in the connection set-up panel's status display;
// sets the check result flag and the check text (CheckSensor).
void CheckConnection();
// The outcome of the last check in the panel's status display: the check
// text, or "TIMEOUT" when the sensor did not answer.
void ShowCheckOutcome(bool answered);
// Takes the panel's settings into slot 0, opens its link and checks it; the
// status display shows "TRY", then the link error text, the check text or
// "TIMEOUT". Slot 0's TCP conversation is closed again at the end.
void TryConnection();
// Gives the panel's settings to the sensor slot panel whose caption the
// target-sensor display shows.
void AssignConnectionSet();
// The link error text in the panel's status display.
void ShowLinkError();
// Slot 0's IP address := the IP address control's text, which moves (or goes)
// to the top of the address history; the history keeps at most 10 entries.
void RecordAddressInHistory();
// Opens and checks every active sensor slot 1..8 before a run; a slot that
// does not answer is reported with the choice to go on without it.
// 1 = every active sensor answered or the operator chose to go on without it;
// 0 = the operator refused to go on (later slots are left untried). A slot
// that does not answer is an event; the slots the run goes on without are
// marked in leftOut, when given.
[[nodiscard]] int ConnectEnabledSensors(std::array<bool, 9>* leftOut = nullptr);
