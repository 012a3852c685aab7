// The trends window (View > Trends): one sensor's sixteen channels plotted
// against time, over the last 1, 10 or 60 minutes. It is a window of its own,
// not modal; recording goes on while it is open, paused or scrolled back.
//
// It draws from the trends sink's histories on its own timer, at most 25
// times a second and only when something changed, each channel reduced to
// its minimum and maximum per pixel column. A redraw is skipped while the
// last one would make drawing take more than a twentieth of the thread, so
// that plotting cannot slow recording down.
//
// The plot itself is a module (plot/, see trend_plot.h), loaded at the first
// opening; where it cannot be loaded, the operator is told why.
#pragma once

#include <QStringList>

class QWidget;
class TrendPlotFactory;

// Adds View > Trends to the main panel's View menu and File > Open
// recording... to its File menu (after their own items).
void InstallTrendsMenuItem();
// Shows the trends window (made on first use) and brings it to the front;
// nullptr, after telling the operator why, when the plot module cannot be loaded.
QWidget* ShowTrendsWindow();
// The window if it has been made, else nullptr.
QWidget* TrendsWindow();
// Closes and deletes the window and every recording window (the program
// ends, or a test's next case).
void DiscardTrendsWindow();
// Opens a window showing the recorded output files at `paths` (read in the
// background); nullptr, after telling the operator why, when the plot
// module cannot be loaded.
QWidget* OpenRecordings(const QStringList& paths);
// Asks for output files to open (File > Open recording...), without waiting.
void AskForRecordings();

inline constexpr double kTrendRedrawPeriod = 0.04; // seconds
inline constexpr double kTrendDrawShare = 0.05;    // of the thread's time, at most
// Draws the window now, whatever the timer and the share would allow.
void RedrawTrendsWindow();

// Where the plot module is: in the program's private library folder
// (PREFIX/lib/<multiarch triplet>/quarvel), found from the executable's
// folder, or, in a copied program folder, beside the executable.
QString TrendPlotModulePath();
// Loads the plot module at `path`: its factory, or nullptr with `error` saying why.
TrendPlotFactory* LoadTrendPlotModule(const QString& path, QString& error);
