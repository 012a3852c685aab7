/*
 * Binds the display watch to an end routine. While a DisplayLossWatch lives, the lost-display
 * handler is registered and the given demo is kept where the routine can end it. Destroying the
 * watch unregisters the handler and drops that pointer.
 */
#include "app/display_loss.h"

#include "app/demo.h"
#include "app/program_publisher.h"
#include "app/program_seams.h"
#include "core/runtime/runtime.h"
#include "recording/run_control.h"
#include "ui/platform/display_loss.h"
#include "ui/window_session.h"

#include <cstdio>
#include <cstdlib>

namespace {

DemoSession* endingDemo = nullptr;

[[noreturn]] void EndWithoutDisplay()
{
    EndEventProcessing();
    DetachDisplaySeams();
    WindowEventLog().setListener({}); // the event log window
    // runEnded chooses which of the two lines goes to standard error.
    const bool runEnded = EndRunWithoutDisplay("the display was lost");
    StopProgramPublisher();
    EndWindowSession();
    if (endingDemo != nullptr)
        endingDemo->end();
    std::fputs(runEnded
                   ? "quarvel: the display was lost; the run was stopped and its files closed\n"
                   : "quarvel: the display was lost\n",
               stderr);
    std::fflush(nullptr);
    // std::_Exit runs no atexit handlers or static destructors, which is why every stream is
    // flushed just before it.
    std::_Exit(kDisplayLostExitCode);
}

} // namespace

DisplayLossWatch::DisplayLossWatch(DemoSession* demo)
{
    endingDemo = demo;
    uip::WatchDisplayLoss(EndWithoutDisplay);
}

DisplayLossWatch::~DisplayLossWatch()
{
    uip::StopWatchingDisplayLoss();
    endingDemo = nullptr;
}
