// The seam between the program and the trends plot. The plot and the viewer
// of recorded runs are a module of its own (plot/), loaded when the trends
// window or a recording is first opened, so that a start loads none of it.
//
// The module sees the program only through TrendSource and answers only
// through TrendPlot: it shares no code's data with the program.
#pragma once

#include "trends/trend_history.h"

#include <QtPlugin>

#include <string>

#include <QStringList>

class QWidget;

// How a channel's line is labelled and scaled: its label, its unit and the
// engineering value of a raw reading (raw * gain + offset).
struct ChannelLook {
    std::string label; // "DATA3"
    std::string unit;  // empty: none
    double gain = 1.0;
    double offset = 0.0;
};

// DATA n, no unit, the raw value.
inline ChannelLook DefaultChannelLook(int channel)
{
    return {"DATA" + std::to_string(channel), {}, 1.0, 0.0};
}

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
    // The label, unit and scale of channel 1 to 16 of the sensor named
    // `sensor` (a recording's sensor, or the name of a slot in the last run).
    virtual ChannelLook channelLookOf(const std::string& sensor, int channel) const
    {
        (void)sensor;
        return DefaultChannelLook(channel);
    }
    // The label, unit and scale of channel 1 to 16 of a sensor slot.
    virtual ChannelLook channelLook(int slot, int channel) const
    {
        return channelLookOf(sensorName(slot), channel);
    }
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
    // A new window showing the recorded output files at `paths`, read in the
    // background (the window shows at once and fills in when they are
    // read), each channel labelled and scaled as `source` has it for the
    // recording's sensor; it deletes itself when closed. `source` outlives it.
    virtual QWidget* openRecordings(const QStringList& paths, const TrendSource& source) = 0;
    // Deletes every recording window still open (the program ends).
    virtual void closeRecordings() = 0;
};

#define QUARVEL_TREND_PLOT_IID "org.quarvel.Quarvel.TrendPlotFactory/3"
Q_DECLARE_INTERFACE(TrendPlotFactory, QUARVEL_TREND_PLOT_IID)
