/*
 * Puts every record a test changes back to a new program's state in one call: session,
 * configuration path, menu memory, run control, event log, options and window channels.
 */
#include "app/program_state.h"

#include "acquisition/events/event_log.h"
#include "acquisition/run_state.h"
#include "app/program_options.h"
#include "channels/window_channels.h"
#include "config/config_file.h"
#include "recording/run_control.h"
#include "ui/menu_state.h"
#include "ui/window_session.h"

void ResetProgramState()
{
    WindowSession().reset();
    ConfigurationPath().clear();
    ResetRememberedMenuState();
    ResetRunControl();
    WindowEventLog().forget();
    ResetProgramOptions();
    ResetWindowChannels();
}
