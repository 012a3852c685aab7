/*
 * Reads the main window's saved state from an ini store into a PanelGeometrySetting without
 * touching any window. A store with no full-screen key gives the defaults, with present false.
 * State 2 marks the window maximised and skips the four values. Any other state reads left, top,
 * width and height, and each keeps its default when its own read fails.
 */
#include "app/panel_geometry_setting.h"

#include <iterator>

namespace {

const char* const kPositionSection = "PANEL POSITION";
constexpr int kMaximised = 2;

} // namespace

PanelGeometrySetting ReadPanelGeometry(IniText store)
{
    PanelGeometrySetting setting;
    int state = 0;
    if (Ini_GetInt(store, kPositionSection, "MAINPANEL FULLSCREEN", state) != kIniFound)
        return setting;
    setting.present = true;
    if (state == kMaximised) {
        setting.maximised = true;
        return setting;
    }
    const struct {
        const char* tag;
        int* value;
    } items[] = {{"MAINPANEL LEFT", &setting.left},
                 {"MAINPANEL TOP", &setting.top},
                 {"MAINPANEL WIDTH", &setting.width},
                 {"MAINPANEL HEIGHT", &setting.height}};
    for (const auto& item : items) {
        const int fallback = *item.value;
        if (Ini_GetInt(store, kPositionSection, item.tag, *item.value) <= 0)
            *item.value = fallback;
    }
    return setting;
}
