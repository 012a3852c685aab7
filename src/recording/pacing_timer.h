// The main panel's timer control as the polling cycle's pacing clock.
#pragma once

#include "acquisition/acquisition.h"

PacingClock& MainPanelPacingTimer();
