// What the acquisition cycle shows on a slot's sensor display panel and
// sensor summary panel.
#pragma once

// The failure indicator on both of the slot's panels.
void ShowSlotFailure(int slot);
void HideSlotFailure(int slot);
// The text in the status display of both of the slot's panels.
void ShowSlotStatus(int slot, const char* text);
