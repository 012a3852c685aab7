// Stand-ins for operations and callbacks whose subsystems are not in the
// program yet. Each entry does nothing (or the least that keeps the program
// usable) and is deleted when its real implementation arrives.
#include "config/config_panels.h"
#include "link/link_state.h"
#include "shell/callback_table.h"
#include "shell/menu_state.h"
#include "shell/platform/ui_platform.h"

// ------------------------------------------------------------ printing
// Print configuration and Print monitoring data items.
void CBF_MenuBarPrintData(int, int, void*, int) {}
