// Program entry: loads the panel set, runs the start-up steps in their fixed
// order, runs the event loop and tears everything down. Returns the exit code:
// 0 after a normal end, -1 when a resource file or a panel cannot be loaded
// (one line on standard error names the file and what is wrong), 2 for an
// unknown argument, 1 when the demonstration cannot start. When the X display
// goes away under it, the program ends where that is found, with exit status
// 3, after stopping a run under way (app/display_loss.h). --help and
// --version answer on standard output without a display.
#pragma once

#include "core/runtime/program_layout.h"

int QuarvelMain(int argc, char* argv[]);

// The pieces of QuarvelMain, for harnesses that run them on their own
// QApplication. StartQuarvel runs everything up to and including the display
// of the first page and the main panel; it returns 1, or the negative status
// of the first panel that could not be loaded (nothing is displayed then).
//
// Without a layout, the layout of the running executable (build tree or
// installed; core/runtime/program_layout.h).
int StartQuarvel();
int StartQuarvel(const ProgramLayout& layout);
// After the event loop: the shutdown steps, the panels discarded.
void ShutDownQuarvel();
