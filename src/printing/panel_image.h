// The picture of a panel as it stands on screen, for the reports.
#pragma once

class QIODevice;

// Writes a PNG image of the whole panel, children included, to the open
// device. 0 on success, negative when the panel is unknown or the image
// cannot be written.
int SavePanelDisplayToFile(int panel, QIODevice& file);
