// The Run menu: the start sequence of a recording run, and the pause,
// continue and stop commands that reach the running cycle through the run
// state flags.
#include "recording/run_control.h"

#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "connection/connection_setup.h"
#include "core/frame/frame.h"
#include "link/transport.h"
#include "recording/output_files.h"
#include "ui/callback_table.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"

namespace {

// Set by the main window's close box; a start that sees it gives up.
bool programClosing = false;

// The pause and continue requests (command 50, parameter 0, no payload) to
// every active slot. The request buffer is given back as it was: the request
// may go out while an exchange of the start (the check, the stream start)
// waits for its reply, and that exchange still needs its own request.
void BroadcastPauseContinueRequest()
{
    const auto pending = RequestBuffer();
    BuildRequest(kCommandPauseContinue, 0, 0, 0);
    BroadcastRequest();
    RequestBuffer() = pending;
}

// The start steps after the run's copies: the product parameters, the
// connection step, the output file paths and the output files, each refusal
// with its message. True when the cycle may
// start. A start during which the main window was closed goes no further than
// the step in which the close came, without a message.
bool PrepareRunStart()
{
    if (TakeProductParameters() != 1 || programClosing)
        return false;

    const int connected = ConnectEnabledSensors();
    if (programClosing)
        return false;
    if (connected != 1) {
        MessagePopup(kRecordingAbortedTitle, kRecordingAbortedText);
        return false;
    }

    const int named = BuildOutputFilePaths();
    if (programClosing)
        return false;
    if (named != 1) {
        // A path over its capacity has been refused with a message of its own.
        if (named != kOutputPathTooLong)
            MessagePopup(kNoFileNameTitle, kNoFileNameText);
        return false;
    }

    if (CreateOutputFiles() != 1) {
        MessagePopup(kCannotCreateTitle, kCannotCreateText);
        return false;
    }
    return !programClosing;
}

} // namespace

void StartRecordingRun()
{
    RunState& run = TheRunState();
    // The Run menu into the run state; the File, Configure, Password and
    // Print menus remembered, then dimmed.
    EnterRunMenuState();
    run.pauseFlag = 0;
    programClosing = false;
    TakeRunSettings();
    PrepareRunOutput();

    // A Stop chosen while the start steps process events is overridden: the
    // cycle sets the run flag to 1. A Pause stays in force.
    if (PrepareRunStart()) {
        if (run.recordMode == kRecordModeStream)
            RunStreamCycle();
        else
            RunPollingCycle();
    }

    // However far the start got.
    CloseAllLinks(1);
    RestoreMenusAfterRun();
}

void PauseRecordingRun()
{
    SetPausedMenuState();
    RunState& run = TheRunState();
    if (run.recordMode == kRecordModeStream)
        BroadcastPauseContinueRequest();
    run.pauseFlag = 1;
}

void ContinueRecordingRun()
{
    SetContinuedMenuState();
    RunState& run = TheRunState();
    // The same frame as the pause request: parameter 0, which a sensor takes
    // as "toggle between paused and streaming".
    if (run.recordMode == kRecordModeStream)
        BroadcastPauseContinueRequest();
    run.pauseFlag = 0;
}

void StopRecordingRun()
{
    RunState& run = TheRunState();
    run.pauseFlag = 0;
    run.runFlag = 0;
}

void NoteProgramClosing()
{
    programClosing = true;
}

void ResetRunControl()
{
    programClosing = false;
}

void CBF_MenuBarRunDataRec(int /*menuBar*/, int menuItem, void* /*callbackData*/, int /*panel*/)
{
    switch (menuItem) {
    case MENUBAR_RUN_START: StartRecordingRun(); break;
    case MENUBAR_RUN_PAUSE: PauseRecordingRun(); break;
    case MENUBAR_RUN_CONTINUE: ContinueRecordingRun(); break;
    case MENUBAR_RUN_STOP: StopRecordingRun(); break;
    default: break;
    }
}
