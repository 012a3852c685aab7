// The recording run: the Run menu's start, pause, continue and stop commands,
// the start sequence with its checks and messages, and the run's copies of the
// configuration. The Run menu's callback, CBF_MenuBarRunDataRec, is declared in
// ui/callback_table.h.
//
// StartRecordingRun runs inside the Start recording item's callback for the
// whole run. The Pause, Continue and Stop recording items, the pacing timer and
// the main window's close box reach it as nested callbacks while the
// connection step or the acquisition cycle processes events; they act only on
// the run state flags (and, in record mode 2, broadcast the pause and continue
// requests).
#pragma once

#include "core/text/run_texts.h"

#include <cstdint>
#include <functional>
#include <string>

// The whole run: menus into the run state, the run's copies, the product
// parameters, the connection step, the output files, the acquisition cycle of
// the record mode; then, however far it got, every link closed and the menus
// put back.
void StartRecordingRun();

// Record mode, interval and count from the record mode configuration panel;
// slot active flags and connection sets from the sensor slot panels; the
// run's copies of the save-data flag and the sixteen DATA save flags.
void TakeRunSettings();
// Sample counts of slots 0..8 to 0 (and 0 shown for slots 1..8).
void PrepareRunOutput();
// The run's copies of the product parameters: enable flags, values 1..5 from
// the panel (checked for forbidden file-name characters), texts 6..10 from the
// panel and values 6..10 asked from the operator.
// 1 = the run may go on; 0 = a value 1..5 holds a forbidden character (the
// operator has been told which parameter).
[[nodiscard]] int TakeProductParameters();

// The Pause, Continue and Stop recording items.
void PauseRecordingRun();
void ContinueRecordingRun();
void StopRecordingRun();

// The main window's close box: the program is ending. A run still in its start
// steps gives up its start (no further step, no cycle) and ends through its
// clean-up; a run in its cycle ends there as the cleared run flag makes it.
void NoteProgramClosing();
// Forgets a closing noted earlier (a new program, or a test's next case).
void ResetRunControl();

// A check of the start, made once the sensors have their names and output
// paths and before any output file is made: the reason the run cannot start
// (and the title of its message), or "" to go on. None by default.
using RunStartCheck = std::function<std::string(std::string& title)>;
void SetRunStartCheck(RunStartCheck check);

// The display has gone and the program ends without going back to the run:
// a run in its cycle ends as a stop ends it (the cycle's final catch-up, so
// every row is written whole; the links closed and a stream stopped at the
// sensors; "run stop: <reason>" and the rows lost as events; the event file
// closed), one in its start steps gives its start up ("run start given up:
// <reason>"). Touches no panel: call it from wherever the loss was found,
// with the display's sinks detached and after EndEventProcessing
// (core/runtime/runtime.h), as closing a serial link would process events.
// False, with nothing done, while no run is under way.
bool EndRunWithoutDisplay(const std::string& reason);

// The run's event file: beside the output files, appended to by every run
// that writes output files (line format: acquisition/events/event_log.h).
inline constexpr const char* kRunEventFileName = "QuarvelEvents.log";
std::string RunEventFilePath(const std::string& outputFilePath);

// Operator texts of the start sequence.
inline constexpr const char* kParameterPromptTitle = "Insert Product Parameter";
inline constexpr int kParameterAnswerCapacity = 99;
inline constexpr const char* kRecordingAbortedTitle = "INFO!";
inline constexpr const char* kNoFileNameTitle = "ATTENTION!";
inline constexpr const char* kCannotCreateTitle = "ATTENTION!";
// The texts themselves are shared with the recorder (core/text/run_texts.h).

// After a run whose output files could not take every row (a full disk, a
// read-only or missing directory, for longer than the memory for waiting rows
// lasted): the message, followed by one LostRowsLine per sensor.
inline const std::string kLostRowsText =
    "Rows of these sensors could not be written to their output files and are lost:";
std::string LostRowsLine(int slot, const std::string& sensorName, std::uint64_t rows,
                         const std::string& path);
