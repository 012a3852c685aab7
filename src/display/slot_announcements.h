// What happens to a sensor, said to the operator's screen reader at once
// (ui/platform/announcements.h): its failure indicator coming on, its link
// lost and back, its output file failing and taking rows again, its values
// going stale. Each names the sensor as its panels do: "Sensor 3, Pump 2: ...".
#pragma once

#include "core/readings/reading_sinks.h"

#include <string>

void AnnounceSlot(int slot, const std::string& what);

// The output file events of the run (FileError, FileResumed) as announcements.
ReadingSink& FileAnnouncementSink();
