// The seam between the program and the trends plot. The plot, which draws
// with Qt Charts, is a module of its own (plot/), loaded when the trends
// window is first opened, so that a start does not load and bind Qt Charts.
//
// The module sees the program only through TrendSource and answers only
// through TrendPlot: it shares no code's data with the program.
#pragma once

#include "trends/trend_history.h"

#include <QtPlugin>

#include <string>

class QWidget;

// What the plot reads: the trends sink's histories, the sensors' names from
// the last run and the program's clock.
class TrendSource {
public:
    virtual ~TrendSource() = default;
    virtual const trends::SlotHistory& history(int slot) const = 0;
    // The sensor's name in the last run; empty when it had none.
    virtual std::string sensorName(int slot) const = 0;
    // Seconds on the program's monotonic clock.
    virtual double now() const = 0;
};

// One trends window, made by the module.
class TrendPlot {
public:
    virtual ~TrendPlot() = default;
    // The window; the plot lives as long as it does (deleting it deletes the plot).
    virtual QWidget* window() = 0;
    // A sensor without readings shows nothing: the first one with readings is shown instead.
    virtual void showSensorWithReadings() = 0;
    // Draws now, whatever the timer and the drawing share would allow.
    virtual void redraw() = 0;
};

// The module's root object.
class TrendPlotFactory {
public:
    virtual ~TrendPlotFactory() = default;
    // A new window drawing from `source`, which outlives it. Redraws at most
    // every `period` seconds, taking at most `share` of the thread.
    virtual TrendPlot* makePlot(const TrendSource& source, double period, double share) = 0;
};

#define QUARVEL_TREND_PLOT_IID "org.quarvel.Quarvel.TrendPlotFactory/1"
Q_DECLARE_INTERFACE(TrendPlotFactory, QUARVEL_TREND_PLOT_IID)
