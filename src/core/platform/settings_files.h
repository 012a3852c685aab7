// Reading the program's settings files and configuration files without
// surprises: only a regular file is read (a FIFO, a device or a folder in its
// place is refused without waiting on it), the read is bounded, and a program
// file may be a link only to a file in its own folder.
#pragma once

#include <cstddef>
#include <string>

enum class SettingsFilePlace {
    Anywhere,    // a file the operator or the command line named: links are followed
    InItsFolder, // a file of the program directory: a link may point only beside it
};

enum class SettingsFileOutcome {
    Read,
    Missing,
    NotRegular,      // a FIFO, a device, a folder, a socket, or a link to one
    LinkOutOfFolder, // a link to a file in another folder
    TooLarge,
    Unreadable, // the system's reason in SettingsFileBytes::reason
};

struct SettingsFileBytes {
    SettingsFileOutcome outcome = SettingsFileOutcome::Missing;
    std::string bytes;
    std::string reason;
    // Group or others have rights to it (a file holding a secret should not).
    bool openToOthers = false;
};

// Reads at most maxBytes bytes of the file; a larger file is TooLarge and
// nothing is read.
SettingsFileBytes ReadSettingsFile(const std::string& path, std::size_t maxBytes,
                                   SettingsFilePlace place);

// Whether a save may put a new file in place of the one at path: nothing is
// there, or a regular file, or a link to one (the link itself is replaced). A
// FIFO, a device or a folder, or a link to one, is never replaced.
bool IsReplaceableByASave(const std::string& path);
