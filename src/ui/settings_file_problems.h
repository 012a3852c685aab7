// A problem with one of the program's own files (a settings file that is not
// read, or not replaced) that the operator hears of without a dialog: a line
// on standard error and an event in the event log (View > Event log).
#pragma once

#include <string>

void ReportSettingsFileProblem(const std::string& text);
