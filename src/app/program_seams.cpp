#include "app/program_seams.h"

#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "display/value_displays.h"
#include "recording/pacing_timer.h"
#include "ui/platform/ui_platform.h"

namespace {
void WaitCursor(int on)
{
    SetWaitCursor(on);
}
} // namespace

void InstallProgramSeams()
{
    AttachSink(ValueDisplaySink());
    AttachSink(OutputFileSink());
    SetPacingClock(&MainPanelPacingTimer());
    SetBusyIndicator(WaitCursor);
}

void RemoveProgramSeams()
{
    DetachSink(ValueDisplaySink());
    DetachSink(OutputFileSink());
    SetPacingClock(nullptr);
    SetBusyIndicator(nullptr);
}
