// Dimming of the main panel's menus and menu items. Each operation applies
// one row of the dimming table; a row changes only the menus and items it
// names. The dimmed flags themselves live in the menu bar.
#pragma once

enum class MenuTrigger {
    Idle,                  // before the first run and after every run
    RunStarted,            // Start recording item chosen
    RunPaused,             // Pause recording item chosen
    RunContinued,          // Continue recording item chosen
    RunEnded,              // run ended however it ended, or its start given up
    ProtectionOn,          // at start-up or when the protection checkbox is switched on
    ProtectionOff,         // at start-up (also without a password file) or switched off
    ConfigurationLocked,   // Lock item chosen
    ConfigurationUnlocked, // correct password entered
};

// Applies the row of the trigger. RunStarted first remembers the dimmed flags
// of the File, Configure, Password and Print menus; RunEnded puts them back.
void ApplyMenuTrigger(MenuTrigger trigger);

// The rows by name, for the subsystems that cause them.
inline void SetIdleMenuState()
{
    ApplyMenuTrigger(MenuTrigger::Idle);
}
inline void EnterRunMenuState()
{
    ApplyMenuTrigger(MenuTrigger::RunStarted);
}
inline void SetPausedMenuState()
{
    ApplyMenuTrigger(MenuTrigger::RunPaused);
}
inline void SetContinuedMenuState()
{
    ApplyMenuTrigger(MenuTrigger::RunContinued);
}
inline void RestoreMenusAfterRun()
{
    ApplyMenuTrigger(MenuTrigger::RunEnded);
}
inline void SetProtectionMenuState(bool protectionOn)
{
    ApplyMenuTrigger(protectionOn ? MenuTrigger::ProtectionOn : MenuTrigger::ProtectionOff);
}
inline void SetConfigurationLocked(bool locked)
{
    ApplyMenuTrigger(locked ? MenuTrigger::ConfigurationLocked
                            : MenuTrigger::ConfigurationUnlocked);
}

// Forgets the remembered dimmed flags (all available), for a fresh start.
void ResetRememberedMenuState();
