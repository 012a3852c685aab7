/*
 * Drives the dimmed flags of the main panel's menu bar from a fixed table. Row picks the list of
 * menu and item changes for a trigger, and ApplyMenuTrigger writes each change to the menu bar
 * handle held in the panel registry. Apart from the menu bar, the only state is rememberedDimmed.
 * It is filled at RunStarted from the four menus of kRememberedMenus and read back through
 * RememberedFlag when a RunEnded entry asks for Dim::Remembered. Without an earlier RunStarted,
 * those four menus come back available.
 */
#include "ui/menu_state.h"

#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

#include <array>
#include <span>

namespace {
// Target of one change: Available writes 0, Dimmed writes 1, and Remembered writes the flag saved
// at the last RunStarted.
enum class Dim { Available, Dimmed, Remembered };

// One entry of a row; menus and items share a single number space, so both kinds mix in one row.
struct MenuChange {
    int menuOrItem;
    Dim state;
};

constexpr Dim A = Dim::Available;
constexpr Dim D = Dim::Dimmed;
constexpr Dim R = Dim::Remembered;

// The dimming table, one row per trigger.
constexpr MenuChange kIdle[] = {{MENUBAR_RUN_START, A},
                                {MENUBAR_RUN_PAUSE, D},
                                {MENUBAR_RUN_CONTINUE, D},
                                {MENUBAR_RUN_STOP, D}};
constexpr MenuChange kRunStarted[] = {{MENUBAR_RUN_START, D},    {MENUBAR_RUN_PAUSE, A},
                                      {MENUBAR_RUN_CONTINUE, D}, {MENUBAR_RUN_STOP, A},
                                      {MENUBAR_FILE, D},         {MENUBAR_CONFIGURE, D},
                                      {MENUBAR_PASSWORD, D},     {MENUBAR_PRINT, D}};
// Leaves Start untouched, so it stays dimmed from RunStarted; Print becomes usable only while
// paused and is dimmed again by RunContinued.
constexpr MenuChange kRunPaused[] = {
    {MENUBAR_RUN_PAUSE, D}, {MENUBAR_RUN_CONTINUE, A}, {MENUBAR_RUN_STOP, A}, {MENUBAR_PRINT, A}};
constexpr MenuChange kRunContinued[] = {
    {MENUBAR_RUN_PAUSE, A}, {MENUBAR_RUN_CONTINUE, D}, {MENUBAR_RUN_STOP, A}, {MENUBAR_PRINT, D}};
// The four menus take back whatever flags they had before the run instead of being forced
// available.
constexpr MenuChange kRunEnded[] = {{MENUBAR_RUN_START, A},    {MENUBAR_RUN_PAUSE, D},
                                    {MENUBAR_RUN_CONTINUE, D}, {MENUBAR_RUN_STOP, D},
                                    {MENUBAR_FILE, R},         {MENUBAR_CONFIGURE, R},
                                    {MENUBAR_PASSWORD, R},     {MENUBAR_PRINT, R}};
// Leaves the Password menu itself alone and switches only its Lock and Enter items.
constexpr MenuChange kProtectionOn[] = {{MENUBAR_FILE, D},
                                        {MENUBAR_CONFIGURE, D},
                                        {MENUBAR_PASSWORD_LOCK, A},
                                        {MENUBAR_PASSWORD_ENTER, A}};
constexpr MenuChange kProtectionOff[] = {{MENUBAR_FILE, A},
                                         {MENUBAR_CONFIGURE, A},
                                         {MENUBAR_PASSWORD_LOCK, D},
                                         {MENUBAR_PASSWORD_ENTER, D}};
constexpr MenuChange kConfigurationLocked[] = {{MENUBAR_FILE, D}, {MENUBAR_CONFIGURE, D}};
constexpr MenuChange kConfigurationUnlocked[] = {{MENUBAR_FILE, A}, {MENUBAR_CONFIGURE, A}};

std::span<const MenuChange> Row(MenuTrigger trigger)
{
    switch (trigger) {
    case MenuTrigger::Idle: return kIdle;
    case MenuTrigger::RunStarted: return kRunStarted;
    case MenuTrigger::RunPaused: return kRunPaused;
    case MenuTrigger::RunContinued: return kRunContinued;
    case MenuTrigger::RunEnded: return kRunEnded;
    case MenuTrigger::ProtectionOn: return kProtectionOn;
    case MenuTrigger::ProtectionOff: return kProtectionOff;
    case MenuTrigger::ConfigurationLocked: return kConfigurationLocked;
    case MenuTrigger::ConfigurationUnlocked: return kConfigurationUnlocked;
    }
    // A trigger outside the listed cases gives an empty row, so nothing changes.
    return {};
}

// The menus whose dimmed flags a run remembers at its start and puts back at its end.
constexpr std::array<int, 4> kRememberedMenus = {MENUBAR_FILE, MENUBAR_CONFIGURE, MENUBAR_PASSWORD,
                                                 MENUBAR_PRINT};
// Flags in kRememberedMenus order; all zero until the first RunStarted and again after
// ResetRememberedMenuState.
std::array<int, 4> rememberedDimmed{};

// Menus outside kRememberedMenus read as 0, that is available.
int RememberedFlag(int menu)
{
    for (std::size_t i = 0; i < kRememberedMenus.size(); ++i) {
        if (kRememberedMenus[i] == menu)
            return rememberedDimmed[i];
    }
    return 0;
}
} // namespace

void ApplyMenuTrigger(MenuTrigger trigger)
{
    const int menuBar = Panels().menuBar;
    // Read before the row is applied, because kRunStarted dims these same four menus. For example,
    // Configure dimmed by ProtectionOn is saved as 1, so RunEnded leaves it dimmed.
    if (trigger == MenuTrigger::RunStarted) {
        for (std::size_t i = 0; i < kRememberedMenus.size(); ++i) {
            int dimmed = 0;
            GetMenuBarAttribute(menuBar, kRememberedMenus[i], ATTR_DIMMED, dimmed);
            rememberedDimmed[i] = dimmed;
        }
    }
    for (const MenuChange& change : Row(trigger)) {
        const int dimmed = change.state == Dim::Remembered ? RememberedFlag(change.menuOrItem)
                                                           : (change.state == Dim::Dimmed ? 1 : 0);
        SetMenuBarAttribute(menuBar, change.menuOrItem, ATTR_DIMMED, dimmed);
    }
}

void ResetRememberedMenuState()
{
    rememberedDimmed = {};
}
