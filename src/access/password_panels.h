// Shared between the password operations and their callbacks.
#pragma once

#include <string>

inline constexpr const char* kAttentionTitle = "ATTENTION!";
inline constexpr const char* kWrongPasswordText = "Wrong password. \nPlease try again.";
inline constexpr const char* kConfirmFailedText = "Confirm password failed. \nPlease try again.";
inline constexpr const char* kNotPrintableText =
    "Use only letters, digits, signs and blanks in a password. \nPlease try again.";
inline constexpr const char* kFileNotSavedText =
    "The password file could not be saved. \nThe stored password and protection state are "
    "unchanged.";

// True when the typed text is the password in force (letter case counts).
bool IsPasswordInForce(const std::string& typed);

// Empties the current, new and confirm password fields.
void EmptyChangePasswordFields();
// Dims or undims the new and confirm password fields, the protection checkbox
// and the save password button.
void SetChangeControlsDimmed(bool dimmed);
