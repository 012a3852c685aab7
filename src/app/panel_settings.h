// The panel settings file PanelSettings.cfg in the program directory: the main
// window's state, position and size, and the connection set-up panel's IP
// address history.
#pragma once

// Start-up step: the IP address field becomes a combo box, its colour is set,
// the settings path is built and LoadPanelSettings runs.
void SetUpPanelSettings();
void LoadPanelSettings();
void SavePanelSettings();
// Shutdown step, before the panels are discarded.
void DiscardPanelSettingsCombo();
