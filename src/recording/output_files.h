// Naming and creating the output data files of a run in the window: the
// start's output file step (start/output_plan.h) answered with the panels.
#pragma once

#include "core/text/run_texts.h" // OutputPathTooLongText
#include "start/output_plan.h"   // kSavingDisabledPath

#include <string>

// Gives every active slot its run sensor name (from its sensor display panel)
// and its output file path, the base chosen in the file dialog (manual names)
// or composed from the output directory and the selected parameter values
// (automatic names); the base is kept in the configuration path. Asks before
// existing files would be replaced.
// 1 = the run may go on; 0 = the operator cancelled the file dialog or refused
// to replace existing files; kOutputPathTooLong = a path would be longer than
// 259 bytes (the operator has been told, OutputPathTooLongText);
// kOutputPathShared = two active slots would write into the same file (the
// operator has been told, SharedOutputPathText). Unless 1, no file has been
// touched.
inline constexpr int kOutputPathTooLong = -1;
inline constexpr int kOutputPathShared = -2;
[[nodiscard]] int BuildOutputFilePaths();
// Creates (or truncates) the file of every active slot and writes its header.
// 1 = every needed file was created with its header (or saving is off);
// 0 = a file could not be created; the files before it keep their headers.
[[nodiscard]] int CreateOutputFiles();
// After CreateOutputFiles gave 0: the path of the file that could not be
// made and, on the next line, the system's reason.
std::string& OutputFileFailure();
