// Beside the main panel's own menus: Help > About Quarvel (version, where the
// program keeps its files and finds its panel resource files), and the one
// line on a first start that says where to begin while no sensor is enabled.
#pragma once

#include <QString>

// Adds the Help menu to the main panel's menu bar. demo: the program runs the
// demonstration (the About box says so).
void InstallHelpMenu(bool demo);
// Shows the About box (modal).
void ShowAboutBox();
// The About box's text.
QString AboutText();

// Shows the first-start line on the main panel while no sensor slot is
// enabled; it follows every change of the slots' enable boxes.
void InstallFirstStartHint();
// The first-start line's text.
inline constexpr const char* kFirstStartHint =
    "No sensor is enabled yet. Start with Configure > Sensor configuration, or try "
    "quarvel --demo with simulated sensors.";
