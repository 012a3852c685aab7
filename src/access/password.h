// Password protection of the File and Configure menus: the password in force,
// the password entry and change-password panels and the password file
// (access/password_file.h) in the program directory.
//
// Initial password: while no password file exists the password in force is the
// installation's initial password, read from the program directory's
// "Installation.cfg" (INI form, section "PASSWORD", string item "INITIAL", at
// most 20 characters). The program carries no password of its own: without
// that setting the initial password is empty, so protection stays off until an
// operator sets a password through the Change password item (current password
// field left empty and confirmed with Enter). Without a password file
// protection is off whatever the setting says, as the menus are then open anyway.
//
// The password is never logged, shown or written anywhere but the password file.
#pragma once

inline constexpr const char* kInstallationFileName = "Installation.cfg";
inline constexpr const char* kInstallationPasswordSection = "PASSWORD";
inline constexpr const char* kInstallationInitialPasswordTag = "INITIAL";

// Start-up step: makes the four password fields masked fields, reads the
// password file and locks or unlocks the menus.
void LoadPasswordFile();

// The current password field was committed: the change controls become
// available when it holds the password in force.
void CheckCurrentPassword();

// The save password button was committed: stores the password and the
// protection state in the password file and removes the change-password panel.
void SavePasswordChange();
