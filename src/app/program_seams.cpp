#include "app/program_seams.h"

#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/runtime.h"
#include "display/stale_values.h"
#include "display/value_displays.h"
#include "recording/pacing_timer.h"
#include "recording/run_status_line.h"
#include "trends/trend_sink.h"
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
    AttachSink(TrendSink());
    AttachSink(StaleValueSink());
    StartStaleValueTimer();
    InstallRunStatusLine();
    SetPacingClock(&MainPanelPacingTimer());
    SetBusyIndicator(WaitCursor);
}

void RemoveProgramSeams()
{
    DetachSink(ValueDisplaySink());
    DetachSink(OutputFileSink());
    DetachSink(TrendSink());
    DetachSink(StaleValueSink());
    SetPacingClock(nullptr);
    SetBusyIndicator(nullptr);
}
