// The status line along the bottom edge of the main window: the run's state
// and other parts' standing sections (a publisher's connection, an event
// count, ...). It lies below the main panel's pages in a strip reserved for
// it (ui/platform/panel_reserve.h), so the main panel keeps its height and
// every control its place; the window grows by the line's height.
#pragma once

class QStatusBar;
class QWidget;

inline constexpr int kStatusLineHeight = 22;

// Makes the status line on the main window (once; later calls return it).
QStatusBar* InstallStatusLine(int mainPanel);
// The status line, or nullptr while there is none.
QStatusBar* StatusLine();
// Height of the status line (0 while there is none).
int StatusLineHeight();

// Adds a section that stays on the line; the line takes ownership. stretch 0:
// a section at the right end, as wide as it asks to be; above 0: in the main
// part on the left, sharing its width by stretch. False without a line.
bool AddStatusLineSection(QWidget* section, int stretch = 0);
