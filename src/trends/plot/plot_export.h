// What a plot can be saved as: the view as PNG or SVG, and the readings in
// view as CSV (time, sensor, one column per channel shown).
#pragma once

#include "trends/plot/plot_widget.h"

#include <QString>

namespace trends {

bool ExportPng(const PlotWidget& plot, const QString& path, QString& error);
bool ExportSvg(const PlotWidget& plot, const QString& path, QString& error);

// Every reading in [from, to) of the shown lines' sources, oldest first;
// several sources are merged by time. A cell that is text and could be
// read by a spreadsheet as a formula (=, +, -, @) gets a leading '.
// `readingsOlder`: the view reaches back before the readings kept whole
// (a live sensor keeps its last readings whole, older ones as min/max only).
struct CsvResult {
    bool ok = false;
    QString error;
    std::uint64_t rows = 0;
    bool readingsOlder = false;
};
CsvResult ExportCsv(const PlotWidget& plot, const QString& path);

} // namespace trends
