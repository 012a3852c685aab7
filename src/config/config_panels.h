// Rules and callbacks of the configuration panels.
#pragma once

// Runs every configuration panel rule once (start-up, after every load).
void ApplyConfigurationRules();
