// Rules and callbacks of the configuration panels. Each rule reads the
// deciding controls afresh and keeps no state of its own; setting a control
// from a rule never runs that control's callback. The panel and control
// callbacks are declared in ui/callback_table.h.
#pragma once

#include "core/text/run_texts.h"

#include <string>

// Runs every configuration panel rule once, in a fixed order (start-up, after
// every configuration file load).
void ApplyConfigurationRules();

// Sensor slot panels and the sensors' displays on the main window.
void ApplySensorEnableRule(int slotPanel); // a panel that is no sensor slot panel: nothing
void CopySensorNames();
void ShowConnectionDetails();
void ApplyProtocolVisibilityRule();

// Product parameter, output file and record mode configuration panels.
void ApplyProductParameterRule();
void ApplyRecordModeRule();
void ApplySaveDataRule();
void ApplyAutomaticNameRule();
void ApplyManualNameRule();

// Connection set-up panel: the protocol of the connection under test.
void ApplyTestProtocolRule();

// The sensor slot 1..8 whose sensor slot panel has this handle; 0 for none.
int SensorSlotOfPanel(int panel);

// Operator texts of the configuration panels.
inline constexpr const char* kConfigReminderTitle = "INFO!";
inline constexpr const char* kConfigReminderText =
    "Configuration datas have been recognised. \nDo not forget to save the configurations to file.";
inline constexpr const char* kForbiddenCharacterTitle = "ATTENTION!";
inline constexpr const char* kForbiddenCharacterText = kForbiddenSignsText;
inline constexpr const char* kSelectDirectoryTitle = "Select Directory";
inline constexpr const char* kSelectDirectoryStart = "D";

// The text shown with a COM port display: the port and the device it resolves
// to, as "COM3 = /dev/ttyS2".
std::string ComPortDescription(int comPort);
