// The trends sink: every reading of a run is copied into its slot's history
// (trend_history.h) and nothing more; the trends window draws from there on
// its own timer. A new cycle starts with empty histories.
#pragma once

#include "core/readings/reading_sinks.h"
#include "trends/trend_history.h"

ReadingSink& TrendSink();
// The history of sensor slot 1 to 8.
const trends::SlotHistory& TrendHistory(int slot);
