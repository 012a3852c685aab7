// The panel set: all 35 panels, loaded from the three panel resource files at
// start-up into the panel registry, laid out once, and discarded at the end.
#pragma once

#include <string>

// Panel resource files, found in the program directory.
inline constexpr const char* kMainResourceFile = "QuarvelV50.uir";
inline constexpr const char* kConfigResourceFile = "QuarvelConfV50.uir";
inline constexpr const char* kPasswordResourceFile = "QuarvelPWCtrlV50.uir";

// Resource numbers of the panels within their files.
enum MainResource {
    kMainPanelResource = 1,
    kPageResource,
    kSensorDisplayResource,
    kSummaryResource
};
enum ConfigResource {
    kConnectionSetupResource = 1,
    kOutputFileResource,
    kProductParameterResource,
    kRecordModeResource,
    kSensorConfigResource,
    kSensorSlotResource
};
enum PasswordResource { kChangePasswordResource = 1, kPasswordEntryResource };

inline constexpr int kPanelSetSize = 35;
// Default size of the main panel, restored by a right double-click.
inline constexpr int kMainPanelHeight = 548;
inline constexpr int kMainPanelWidth = 790;
// Background of the slot captions and name displays of sensors 5 to 8.
inline constexpr int kSecondGroupColour = 0xFFFF80;

// Loads every panel in the fixed load order into the panel registry. Returns 1,
// or at the first failure the negative status of that load; panels loaded
// before it stay loaded and the rest are not tried.
int LoadPanelSet();
// After a failed LoadPanelSet, one line naming the resource file and what is
// wrong with it ("panel resource file /x/QuarvelV50.uir is missing"); empty
// after a successful one.
const std::string& PanelSetLoadFailure();

// Initial layout: main panel title, positions of the child panels, slot
// captions, the colours of sensors 5 to 8, which child panels are displayed,
// and the failure indicators hidden.
void InitPanelLayout();

// Discards every top-level panel (with its children) and empties the registry.
void DiscardPanelSet();
