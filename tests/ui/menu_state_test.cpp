// The menu dimming table.
#include "support/panel_set_fixture.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"

#include <map>

namespace {
// Reads ATTR_DIMMED of an entry in the fixture's menu bar; the value starts at -1, so a read that
// leaves it untouched fails against both an expected 0 and an expected 1.
int Dimmed(int menuOrItem)
{
    int value = -1;
    GetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, value);
    return value;
}

// Writes the attribute straight onto the menu bar, bypassing the menu-state functions, so a test
// can set up the state that a run has to remember.
void SetDimmed(int menuOrItem, int dimmed)
{
    SetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, dimmed);
}

// Checks each listed entry on its own and names the entry id on failure, so one wrong entry does
// not hide others; entries not in the map are not checked.
void ExpectDimmed(const std::map<int, int>& expected)
{
    for (const auto& [entry, dimmed] : expected)
        EXPECT_EQ(Dimmed(entry), dimmed) << "menu entry " << entry;
}
} // namespace

class MenuState : public PanelSetFixture {};

TEST_F(MenuState, idleStateOffersOnlyStart)
{
    // The fixture's starting state: Start is the only run item offered, while View and Password
    // Change stay usable.
    ExpectDimmed({{MENUBAR_RUN_START, 0},
                  {MENUBAR_RUN_PAUSE, 1},
                  {MENUBAR_RUN_CONTINUE, 1},
                  {MENUBAR_RUN_STOP, 1},
                  {MENUBAR_VIEW, 0},
                  {MENUBAR_PASSWORD_CHANGE, 0}});
}

// Follows protection, run, pause, continue, pause again, end; the end must restore the state from
// before EnterRunMenuState, not from the last pause.
TEST_F(MenuState, aRunPutsTheMenusBackAsTheyWereBeforeIt)
{
    // Configuration locked by password protection before the run.
    SetProtectionMenuState(true);
    EnterRunMenuState();
    ExpectDimmed({{MENUBAR_RUN_START, 1},
                  {MENUBAR_RUN_PAUSE, 0},
                  {MENUBAR_RUN_CONTINUE, 1},
                  {MENUBAR_RUN_STOP, 0},
                  {MENUBAR_FILE, 1},
                  {MENUBAR_CONFIGURE, 1},
                  {MENUBAR_PASSWORD, 1},
                  {MENUBAR_PRINT, 1},
                  {MENUBAR_VIEW, 0}});

    // Pausing offers Continue and Print, but File stays dimmed.
    SetPausedMenuState();
    ExpectDimmed({{MENUBAR_RUN_PAUSE, 1},
                  {MENUBAR_RUN_CONTINUE, 0},
                  {MENUBAR_RUN_STOP, 0},
                  {MENUBAR_PRINT, 0},
                  {MENUBAR_FILE, 1}});

    SetContinuedMenuState();
    ExpectDimmed({{MENUBAR_RUN_PAUSE, 0},
                  {MENUBAR_RUN_CONTINUE, 1},
                  {MENUBAR_RUN_STOP, 0},
                  {MENUBAR_PRINT, 1}});

    // Pausing again right before the end leaves Print undimmed, so the final expectation of Print
    // 0 only proves a restore if the pre-run value is used.
    SetPausedMenuState();
    RestoreMenusAfterRun();
    ExpectDimmed({{MENUBAR_RUN_START, 0},
                  {MENUBAR_RUN_PAUSE, 1},
                  {MENUBAR_RUN_CONTINUE, 1},
                  {MENUBAR_RUN_STOP, 1},
                  {MENUBAR_FILE, 1}, // still locked
                  {MENUBAR_CONFIGURE, 1},
                  {MENUBAR_PASSWORD, 0},
                  {MENUBAR_PRINT, 0}}); // as before the run, not as while paused
}

TEST_F(MenuState, runEndRestoresEachMenuToItsOwnRememberedState)
{
    // Print dimmed and Password undimmed by hand, opposite to what a run sets for Password, so the
    // end shows each entry getting back its own earlier value.
    SetDimmed(MENUBAR_PRINT, 1);
    SetDimmed(MENUBAR_PASSWORD, 0);
    SetConfigurationLocked(false);
    EnterRunMenuState();
    RestoreMenusAfterRun();
    ExpectDimmed(
        {{MENUBAR_FILE, 0}, {MENUBAR_CONFIGURE, 0}, {MENUBAR_PASSWORD, 0}, {MENUBAR_PRINT, 1}});
}

TEST_F(MenuState, protectionAndLockChangeOnlyTheirEntries)
{
    SetProtectionMenuState(true);
    ExpectDimmed({{MENUBAR_FILE, 1},
                  {MENUBAR_CONFIGURE, 1},
                  {MENUBAR_PASSWORD_LOCK, 0},
                  {MENUBAR_PASSWORD_ENTER, 0},
                  {MENUBAR_RUN_START, 0}});
    // Unlocking undims File and Configure and keeps Lock offered.
    SetConfigurationLocked(false); // correct password entered
    ExpectDimmed({{MENUBAR_FILE, 0}, {MENUBAR_CONFIGURE, 0}, {MENUBAR_PASSWORD_LOCK, 0}});
    SetConfigurationLocked(true); // Lock item
    ExpectDimmed({{MENUBAR_FILE, 1}, {MENUBAR_CONFIGURE, 1}, {MENUBAR_PASSWORD_ENTER, 0}});
    // With protection off, both Lock and Enter are dimmed while Change stays available.
    SetProtectionMenuState(false);
    ExpectDimmed({{MENUBAR_FILE, 0},
                  {MENUBAR_CONFIGURE, 0},
                  {MENUBAR_PASSWORD_LOCK, 1},
                  {MENUBAR_PASSWORD_ENTER, 1},
                  {MENUBAR_PASSWORD_CHANGE, 0}});
}
