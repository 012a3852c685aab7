// A strip along the bottom edge of a top-level panel that belongs to the
// window, not to the panel: the panel's height as its attributes read and set
// it (ATTR_HEIGHT, SetPanelSize) leaves the strip out, so a panel reserved
// for a status line keeps the height its settings and defaults give it and
// the window grows by the strip.
#pragma once

// Reserves `pixels` along the panel's bottom edge (0 gives the strip back);
// the window's height changes by the difference. A UIE_ status.
int SetPanelBottomReserve(int panel, int pixels);
int PanelBottomReserve(int panel);
