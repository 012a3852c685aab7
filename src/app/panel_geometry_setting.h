// The main panel's window state, position and size as the panel settings file
// holds them (section "PANEL POSITION"), read from a store without touching
// any window. Qt Core only, so that the fuzz targets can take it alone.
#pragma once

#include "core/ini/ini_store.h"

struct PanelGeometrySetting {
    bool present = false;   // "MAINPANEL FULLSCREEN" read: the window is to be set
    bool maximised = false; // window state 2: the four values below are not read
    int left = 10;
    int top = 40;
    int width = 790;
    int height = 548;
};

// A missing or unreadable single value takes its default (10, 40, 790, 548);
// the values are otherwise as read, however large: the window operations bring
// them onto the screens.
PanelGeometrySetting ReadPanelGeometry(IniText store);
