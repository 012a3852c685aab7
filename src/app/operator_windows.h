// Windows beside the main panel's own: Configure > Options (the program's
// options, kept in Options.cfg) and View > Event log (the events of the
// program, listed as they come). Both are non-modal: the acquisition cycle
// runs on while they are open.
#pragma once

class QDialog;

// Adds Configure > Options... after the Configure menu's own items and
// View > Event log after the View menu's.
void InstallOperatorWindowItems();

// Opens (or raises) the windows; returned for tests.
QDialog* ShowOptionsPanel();
QDialog* ShowEventLogWindow();
// Closes and deletes both windows (the panels go, or a test's next case).
void DiscardOperatorWindows();

inline constexpr const char* kReconnectOptionText = "Reconnect lost sensors";
