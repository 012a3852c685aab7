// A lost link as the sensor's panels show it, beside the status display's
// own "Sensor is Disconnected": when it was lost and where the sensor was
// (host:port or the serial device), in a line on the sensor summary panel and
// in the status displays' tool tips, and when it came back (the status
// displays then show the sensor's answer to its check again). When no sensor of
// the run is left, the operator is told by a notice on the main panel; the
// run goes on and waits for them.
#pragma once

#include "core/readings/reading_sinks.h"

#include <string>

ReadingSink& LinkLossDisplaySink();

// Whether lost sensors are tried again (the notice says what happens next).
void SetLinkLossRetrying(bool retrying);

// Where the slot's sensor is reached: "host:port" or the serial device.
std::string SlotPlaceText(int slot);
// The loss line of the slot's summary panel; empty while none is shown.
std::string LinkLossText(int slot);

inline constexpr const char* kAllSensorsLostWaiting =
    "Every sensor of this run is lost. The run goes on and tries them again.";
inline constexpr const char* kAllSensorsLostStopped =
    "Every sensor of this run is lost. \"Reconnect lost sensors\" is off: stop the run.";
