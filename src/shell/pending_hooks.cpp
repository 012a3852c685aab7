// Stand-ins for operations and callbacks whose subsystems are not in the
// program yet. Each entry does nothing (or the least that keeps the program
// usable) and is deleted when its real implementation arrives.
#include "config/config_panels.h"
#include "link/link_state.h"
#include "shell/callback_table.h"
#include "shell/menu_state.h"
#include "shell/platform/ui_platform.h"

// ------------------------------------------------------------ recording: run control
// Start, pause, continue and stop a recording run.
void CBF_MenuBarRunDataRec(int, int, void*, int) {}
