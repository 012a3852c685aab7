// The acquisition cycle of a recording run: timed polling passes (record
// modes 0 and 1) or a continuous stream (record mode 2), and the steps that
// take, check and decode the replies of a slot. Every function works on the
// session it is given (acquisition/session.h). Every accepted reading and
// every link event goes to the session's sinks (core/readings/reading_sinks.h):
// the output file writer, the value displays and whatever else a program
// attaches. The cycle needs no display.
//
// The cycle reads the session's run state (acquisition/run_state.h): the run
// flag and the pause flag are changed by nested callbacks while the cycle
// processes events, the pacing flag by the pacing clock's tick.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class AcquisitionSession;

inline constexpr int kDecodedWordCount = 1024;
inline constexpr int kCurrentValueCount = 16;

// Record modes of the run state.
inline constexpr std::uint16_t kRecordModeCount = 0;  // poll, end after the record count
inline constexpr std::uint16_t kRecordModePoll = 1;   // poll until stopped
inline constexpr std::uint16_t kRecordModeStream = 2; // continuous stream until stopped

// Record modes 0 and 1. Returns when the run flag is 0.
void RunPollingCycle(AcquisitionSession& session);
// Record mode 2. Returns when the run flag is 0.
void RunStreamCycle(AcquisitionSession& session);

// What paces the polling passes: it runs freely while a polling cycle runs and
// each tick clears the run state's pacing flag. The program's main panel has
// a timer control for it; without one the session uses a timer of its own.
class PacingClock {
public:
    virtual ~PacingClock() = default;
    virtual void start(double intervalSeconds) = 0; // 0: as fast as events allow
    virtual void stop() = 0;
};

// Waits for the pacing tick, then for the end of a pause; returns at once
// when the run flag becomes 0.
// What the waits of a cycle wait for arrives as events (the pacing tick, the
// operator's Pause, Continue and Stop, a reconnect try's timer), so they sleep
// up to kIdleWaitBound between events. The bound is what sinks that catch up
// on their own time (a troubled output file tried again four times a second,
// a display refresh put off to the next 25 Hz slot) may be late by.
constexpr double kIdleWaitBound = 0.25; // seconds
void WaitForPacing(AcquisitionSession& session);
// The stream request with parameter 1 to every active slot through a full
// exchange. A slot that does not answer is reported (StreamNotStarted, "CONNECTION
// FAILURE") and leaves the run; the others wait for their first frame.
void StartStream(AcquisitionSession& session);

// Takes and checks the slot's reply header if it has arrived (slot 1 to 8).
void ReceiveHeader(AcquisitionSession& session, int slot);
// Takes and checks the slot's payload if it has arrived; an accepted reply is
// decoded, counted and handed to the sinks (slot 1 to 8).
void ReceivePayload(AcquisitionSession& session, int slot);

// Fills the session's decoded words from an accepted payload (at most the 1016
// bytes a frame holds after its header): one word for each whole pair of
// bytes, an odd last byte ignored, zeros after.
void DecodePayloadWords(AcquisitionSession& session, std::span<const std::uint8_t> payload);

// Ends a stream if asked (record mode 2 and stopStream 1), then closes every
// TCP conversation and every slot's COM port.
void CloseAllLinks(AcquisitionSession& session, int stopStream);
