// What a plot line draws from: one sensor of the running program or one
// recorded output file, each with up to sixteen channels, reduced to
// min/max per pixel column and read reading by reading for the export.
#pragma once

#include "trends/recording/recording_file.h"
#include "trends/trend_history.h"
#include "trends/trend_plot.h"

#include <QString>

#include <cstdint>
#include <span>

namespace trends {

class PlotSource {
public:
    virtual ~PlotSource() = default;
    // "Sensor 1: Pump 2", "run_Pump 2.dat"; `brief`: "S1", the file's name.
    virtual QString title(bool brief) const = 0;
    virtual int channels() const = 0; // columns, 0 .. channels() - 1
    virtual ChannelLook look(int column) const = 0;
    virtual bool empty() const = 0;
    virtual std::uint64_t count() const = 0; // changes when readings come
    virtual std::int64_t firstTime() const = 0;
    virtual std::int64_t lastTime() const = 0;
    // Whether the value of `column` at the end is meaningful as "latest".
    virtual bool live() const = 0;
    virtual std::int16_t latest(int column) const = 0;
    // [from, to) in `columns` columns; out[c * columns + col] for every column c.
    virtual void decimate(std::int64_t from, std::int64_t to, int columns,
                          std::span<Column> out) const = 0;
    // The readings kept whole: times never go back.
    virtual std::size_t readings() const = 0;
    virtual std::int64_t readingTime(std::size_t i) const = 0;
    virtual std::int16_t readingValue(std::size_t i, int column) const = 0;
};

// Sensor slot 1 to 8 of the running program.
class SensorPlotSource final : public PlotSource {
public:
    SensorPlotSource(const TrendSource& source, int slot) : source_(source), slot_(slot) {}
    int slot() const { return slot_; }
    QString title(bool brief) const override;
    int channels() const override { return kChannels; }
    ChannelLook look(int column) const override { return source_.channelLook(slot_, column + 1); }
    bool empty() const override { return h().empty(); }
    std::uint64_t count() const override { return h().count(); }
    std::int64_t firstTime() const override { return h().oldestTime(); }
    std::int64_t lastTime() const override { return h().latestTime(); }
    bool live() const override { return true; }
    std::int16_t latest(int column) const override
    {
        return h().latest()[static_cast<std::size_t>(column)];
    }
    void decimate(std::int64_t from, std::int64_t to, int columns,
                  std::span<Column> out) const override
    {
        h().decimate(from, to, columns, out);
    }
    std::size_t readings() const override { return h().rawCount(); }
    std::int64_t readingTime(std::size_t i) const override { return h().rawTime(i); }
    std::int16_t readingValue(std::size_t i, int column) const override
    {
        return h().rawValues(i)[static_cast<std::size_t>(column)];
    }

private:
    const SlotHistory& h() const { return source_.history(slot_); }
    const TrendSource& source_;
    int slot_;
};

// A recorded output file, read whole; its channels labelled and scaled as
// `looks` has them for the recording's sensor (nullptr: DATA n, raw values).
class RecordingPlotSource final : public PlotSource {
public:
    RecordingPlotSource(std::unique_ptr<Recording> r, const TrendSource* looks)
        : r_(std::move(r)), looks_(looks)
    {
    }
    const Recording& recording() const { return *r_; }
    QString title(bool brief) const override;
    int channels() const override { return static_cast<int>(r_->channels.size()); }
    ChannelLook look(int column) const override
    {
        const int channel = r_->channels[static_cast<std::size_t>(column)];
        return looks_ != nullptr ? looks_->channelLookOf(r_->sensorName, channel)
                                 : DefaultChannelLook(channel);
    }
    bool empty() const override { return r_->rows() == 0; }
    std::uint64_t count() const override { return r_->rows(); }
    std::int64_t firstTime() const override { return empty() ? 0 : r_->times.front(); }
    std::int64_t lastTime() const override { return empty() ? 0 : r_->times.back(); }
    bool live() const override { return false; }
    std::int16_t latest(int column) const override
    {
        return empty() ? 0 : r_->values[static_cast<std::size_t>(column)].back();
    }
    void decimate(std::int64_t from, std::int64_t to, int columns,
                  std::span<Column> out) const override;
    std::size_t readings() const override { return r_->rows(); }
    std::int64_t readingTime(std::size_t i) const override { return r_->times[i]; }
    std::int16_t readingValue(std::size_t i, int column) const override
    {
        return r_->values[static_cast<std::size_t>(column)][i];
    }

private:
    std::unique_ptr<Recording> r_;
    const TrendSource* looks_;
};

// The first reading at or after `t` (readings() when none).
std::size_t FirstReadingAt(const PlotSource& source, std::int64_t t);

} // namespace trends
