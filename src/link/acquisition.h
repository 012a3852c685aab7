// The acquisition cycle of a recording run: timed polling passes (record
// modes 0 and 1) or a continuous stream (record mode 2), and the steps that
// take, check, decode, show and record the replies of a slot.
//
// The cycle reads the run state (recording/run_state.h): the run flag and the
// pause flag are changed by nested callbacks while the cycle processes events,
// the pacing flag by the pacing timer's tick.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kDecodedWordCount = 1024;
inline constexpr int kCurrentValueCount = 16;

// Record modes of the run state.
inline constexpr std::uint16_t kRecordModeCount = 0;  // poll, end after the record count
inline constexpr std::uint16_t kRecordModePoll = 1;   // poll until stopped
inline constexpr std::uint16_t kRecordModeStream = 2; // continuous stream until stopped

// Record modes 0 and 1. Returns when the run flag is 0.
void RunPollingCycle();
// Record mode 2. Returns when the run flag is 0.
void RunStreamCycle();
// Pacing timer of the main panel: a tick clears the pacing flag.
int CBF_TimerSlowDown(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);

// Waits for the pacing tick, then for the end of a pause; returns at once
// when the run flag becomes 0.
void WaitForPacing();
// The stream request with parameter 1 to every active slot through a full
// exchange. A slot that does not answer shows "CONNECTION FAILURE" and leaves
// the run; the others wait for their first frame.
void StartStream();

// Takes and checks the slot's reply header if it has arrived (slot 1 to 8).
void ReceiveHeader(int slot);
// Takes and checks the slot's payload if it has arrived; an accepted reply is
// decoded, shown and recorded (slot 1 to 8).
void ReceivePayload(int slot);

// The words of the last accepted payload ([i] = bytes 2i, 2i + 1, low byte
// first); every other entry 0.
std::array<std::int16_t, kDecodedWordCount>& DecodedWords();
// Fills the decoded words from the payload in the slot's receive buffer: the
// slot's reply payload length (at most the 1016 bytes the buffer holds after
// the header) gives the number of whole words; an odd last byte is ignored.
void DecodePayloadWords(int slot);
// Counts the accepted reply and shows the sample count and the current values
// on the slot's panels: with the cycle's next refresh of the displays, which
// comes at the end of the pass and at most 25 times a second.
void ShowValues(int slot);
