// The main window: its default geometry, the visible page, and the Ctrl+Q
// shortcut that acts like its close box. Its panel callbacks (CBF_MAINP and
// the page-type callbacks) are declared in callback_table.h.
#pragma once

// Back to the default size, 548 high and 790 wide, centred on the screen.
void RestoreMainPanelDefaultGeometry();

// Displays the given page panel and hides the other two.
void ShowPage(int page);

// Ctrl+Q closes the main window as its close box does.
void InstallQuitShortcut();

// SIGTERM and SIGINT close the main window as its close box does: a run
// under way ends as a stop ends it, the panel settings are saved and the
// program ends with exit status 0.
void InstallStopSignals();
