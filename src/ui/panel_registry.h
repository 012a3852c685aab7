// The panel registry: the handle of every panel instance and of the main
// panel's menu bar, filled by LoadPanelSet at start-up. Slot-indexed panels are
// indexed by sensor slot 1 to 8 (index 0 unused). Every other subsystem reaches
// panels only through it.
#pragma once

#include "core/runtime/runtime.h"

#include <array>

struct PanelRegistry {
    int mainPanel = 0;
    int menuBar = 0;
    int firstPage = 0;  // sensors 1 to 4
    int secondPage = 0; // sensors 5 to 8
    int summaryPage = 0;
    std::array<int, 9> sensorDisplay{};
    std::array<int, 9> sensorSummary{};
    int sensorConfig = 0;
    std::array<int, 9> sensorSlot{};
    int productParameter = 0;
    int outputFile = 0;
    int recordMode = 0;
    int connectionSetup = 0;
    int passwordEntry = 0;
    int changePassword = 0;
};

PanelRegistry& Panels();
