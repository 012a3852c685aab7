/*
 * Sends each problem text both to standard error and to the window's event log.
 */
#include "ui/settings_file_problems.h"

#include "ui/window_session.h"

#include <iostream>

void ReportSettingsFileProblem(const std::string& text)
{
    std::cerr << "quarvel: " << text << '\n';
    AddEvent("settings file", 0, text);
}
