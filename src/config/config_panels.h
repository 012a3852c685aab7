// Rules and callbacks of the configuration panels.
#pragma once

// Runs every configuration panel rule once (start-up, after every load).
void ApplyConfigurationRules();

void ApplySensorEnableRule(int slotPanel);
void CopySensorNames();
void ShowConnectionDetails();
void ApplyProtocolVisibilityRule();
void ApplyProductParameterRule();
void ApplyRecordModeRule();
void ApplySaveDataRule();
void ApplyAutomaticNameRule();
void ApplyManualNameRule();
void ApplyTestProtocolRule();
