// Password protection of the File and Configure menus.
#pragma once

// Start-up step: reads the password file and locks or unlocks the menus.
void LoadPasswordFile();
