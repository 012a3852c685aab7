// The Run menu: the start sequence of a recording run, and the pause,
// continue and stop commands that reach the running cycle through the run
// state flags.
#include "recording/run_control.h"

#include "acquisition/acquisition.h"
#include "acquisition/events/event_log.h"
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "connection/connection_setup.h"
#include "core/configuration/config_record.h"
#include "core/frame/frame.h"
#include "core/output/run_record.h"
#include "core/runtime/runtime.h"
#include "display/stale_values.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "recording/output_files.h"
#include "recording/run_progress.h"
#include "ui/callback_table.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <utility>

namespace {

// Set by the main window's close box; a start that sees it gives up.
bool programClosing = false;
// Set by the Stop recording item and the close box: the run did not end by itself.
bool stopChosen = false;

// How far the run under way has got: what an end without the display still
// has to do.
enum class RunStage {
    None,      // no run, or its end is written
    Starting,  // the start steps
    Recording, // "run start" is written; the cycle runs or has just returned
};
RunStage stage = RunStage::None;

// What the program checks of the run's sensors once they have their output
// paths (the window's publisher: two sensors on one topic).
RunStartCheck& StartCheck()
{
    static RunStartCheck check;
    return check;
}

// The pause and continue requests (command 50, parameter 0, no payload) to
// every active slot. The request buffer is given back as it was: the request
// may go out while an exchange of the start (the check, the stream start)
// waits for its reply, and that exchange still needs its own request.
// Frames that the sensors sent before the request has reached them stay in
// the receive buffers and are recorded: the request is not answered, so
// nothing that has arrived is stale.
void BroadcastPauseContinueRequest()
{
    const auto pending = Links().request;
    BuildRequest(Links().request, kCommandPauseContinue, 0, 0, 0);
    BroadcastRequestKeepingInput(Links());
    Links().request = pending;
}

// Slots that the run goes on without after a failed connection, taking part
// for as long as the guard lives: their output files are named and made with
// the others.
class LeftOutSlotsTakePart {
public:
    explicit LeftOutSlotsTakePart(const std::array<bool, 9>& leftOut) : leftOut_(leftOut)
    {
        set(1);
    }
    ~LeftOutSlotsTakePart() { set(0); }
    LeftOutSlotsTakePart(const LeftOutSlotsTakePart&) = delete;
    LeftOutSlotsTakePart& operator=(const LeftOutSlotsTakePart&) = delete;

private:
    void set(int active)
    {
        for (int s = 1; s <= kSensorSlots; ++s) {
            if (leftOut_[static_cast<std::size_t>(s)])
                SlotOf(s).active = active;
        }
    }
    const std::array<bool, 9>& leftOut_;
};

// The start steps after the run's copies: the product parameters, the
// connection step, the output file paths and the output files, each refusal
// with its message. True when the cycle may
// start. A start during which the main window was closed goes no further than
// the step in which the close came, without a message.
//
// With "Reconnect lost sensors" on, a sensor that the run goes on without is
// tried again during the run, as a lost one is: it gets its output file with
// the others, so that its rows go where theirs do once it answers.
bool PrepareRunStart()
{
    if (TakeProductParameters() != 1 || programClosing)
        return false;

    std::array<bool, 9> leftOut{};
    const int connected = ConnectEnabledSensors(&leftOut);
    if (programClosing)
        return false;
    if (connected != 1) {
        MessagePopup(kRecordingAbortedTitle, kRecordingAbortedText);
        return false;
    }
    SlotReconnector& reconnector = WindowReconnector();
    if (!reconnector.retrying())
        leftOut.fill(false);

    {
        const LeftOutSlotsTakePart takePart(leftOut);
        const int named = BuildOutputFilePaths();
        if (programClosing)
            return false;
        if (named != 1) {
            // A path over its capacity, or one shared by two sensors, has been
            // refused with a message of its own.
            if (named != kOutputPathTooLong && named != kOutputPathShared)
                MessagePopup(kNoFileNameTitle, kNoFileNameText);
            return false;
        }
        // Before any file is made, with the sensors left out taking part.
        if (StartCheck()) {
            std::string title;
            const std::string refusal = StartCheck()(title);
            if (!refusal.empty()) {
                MessagePopup(title, refusal);
                return false;
            }
        }

        if (CreateOutputFiles() != 1) {
            // The fixed text first; the file and the reason on the lines below.
            MessagePopup(kCannotCreateTitle,
                         std::string(kCannotCreateText) + "\n" + OutputFileFailure());
            return false;
        }
    }
    if (programClosing)
        return false;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (!leftOut[static_cast<std::size_t>(s)])
            continue;
        AddEvent("reconnect", s, "left out at the start; trying again");
        reconnector.watch(s);
        MarkSlotNotYetRead(s);
    }
    return true;
}

// After a run whose output files did not take every row: one message that
// names each sensor that lost rows, how many and its file. The operator saw
// each trouble in the slot's status display as it came; this tells what it
// cost, once the cycle no longer needs the thread.
void ReportLostRows()
{
    const RunRecord& run = TheRunRecord();
    std::string lines;
    for (int s = 1; s <= kSensorSlots; ++s) {
        const OutputFileTrouble trouble = WindowSession().outputFiles().troubleOf(s);
        if (trouble.rowsLost == 0)
            continue;
        const auto i = static_cast<std::size_t>(s);
        lines += LostRowsLine(s, run.sensorName[i], trouble.rowsLost, run.outputFilePath[i]);
    }
    if (!lines.empty())
        MessagePopup("ATTENTION!", kLostRowsText + lines);
}

// The run's sensor names into the event texts, as the sensor display panels
// show them.
void NameEventSensors()
{
    for (int s = 1; s <= kSensorSlots; ++s) {
        std::string name;
        GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(s)], PAGEPC4_NAME, name);
        WindowEventLog().setSensorName(s, name);
    }
}

std::string RunStartDetail()
{
    const RunState& run = TheRunState();
    std::string text = "record mode " + std::to_string(run.recordMode);
    if (run.recordMode == kRecordModeCount)
        text += ", " + std::to_string(run.recordCount) + " passes";
    if (run.recordMode != kRecordModeStream)
        text += " every " + std::to_string(run.recordInterval) + " s";
    return text;
}

// The run's events are appended to the event file beside its output files,
// those of its start steps first. A file that cannot be opened is an event.
void OpenRunEventFile(std::uint64_t firstEvent)
{
    const RunRecord& run = TheRunRecord();
    if (run.saveData != 1)
        return;
    for (int s = 1; s <= kSensorSlots; ++s) {
        const std::string& path = run.outputFilePath[static_cast<std::size_t>(s)];
        if (SlotOf(s).active != 1 || path.empty())
            continue;
        const std::string file = RunEventFilePath(path);
        std::string error;
        if (WindowEventLog().openFile(file, error))
            WindowEventLog().writeSince(firstEvent);
        else
            AddEvent("event file error", 0, error);
        return;
    }
}

// The end of a run however far its start got, the part that needs no
// display: every link closed (a stream stopped at the sensors) and, for a run
// that started, its stop or end and the rows it lost as events and its event
// file closed.
void RecordRunEnd(bool started, const std::string& stopDetail)
{
    TheRunProgress().phase = RunPhase::Stopping;
    CloseAllLinks(WindowSession(), 1);
    if (started) {
        AddEvent(stopChosen ? "run stop" : "run end", 0,
                 stopChosen ? stopDetail : std::string("count reached"));
        for (int s = 1; s <= kSensorSlots; ++s) {
            const std::uint64_t lost = WindowSession().outputFiles().troubleOf(s).rowsLost;
            if (lost > 0)
                AddEvent("rows lost", s, std::to_string(lost) + " rows could not be written");
        }
        WindowEventLog().closeFile();
    }
    stage = RunStage::None;
}

} // namespace

std::string RunEventFilePath(const std::string& outputFilePath)
{
    const QFileInfo output(QString::fromStdString(outputFilePath));
    return QDir::toNativeSeparators(output.absoluteDir().filePath(QLatin1String(kRunEventFileName)))
        .toStdString();
}

std::string LostRowsLine(int slot, const std::string& sensorName, std::uint64_t rows,
                         const std::string& path)
{
    return "\nSensor " + std::to_string(slot) + " (" + sensorName + "): " + std::to_string(rows) +
           " rows, " + path;
}

void StartRecordingRun()
{
    RunState& run = TheRunState();
    // The Run menu into the run state; the File, Configure, Password and
    // Print menus remembered, then dimmed.
    EnterRunMenuState();
    run.pauseFlag = 0;
    programClosing = false;
    stopChosen = false;
    stage = RunStage::Starting;
    const std::uint64_t firstEvent = WindowEventLog().count();
    RunProgress& progress = TheRunProgress();
    progress.phase = RunPhase::Starting;
    progress.stopAsked = false;
    TakeRunSettings();
    PrepareRunOutput();
    NameEventSensors();

    // A Stop chosen while the start steps process events is overridden: the
    // cycle sets the run flag to 1. A Pause stays in force.
    const bool started = PrepareRunStart();
    if (started) {
        OpenRunEventFile(firstEvent);
        AddEvent("run start", 0, RunStartDetail());
        stage = RunStage::Recording;
        stopChosen = false;
        progress.phase = RunPhase::Running;
        progress.cycleStartedAt = Timer();
        progress.stopAsked = false; // a Stop during the start steps is overridden
        if (run.recordMode == kRecordModeStream)
            RunStreamCycle(WindowSession());
        else
            RunPollingCycle(WindowSession());
    } else {
        AddEvent("run start given up", 0, {});
    }

    // However far the start got.
    RecordRunEnd(started, {});
    RestoreMenusAfterRun();
    progress.phase = RunPhase::Idle;
    progress.endedAt = Timer();
    progress.lastPasses = run.cycleCounter;
    progress.lastEnding = !started             ? RunEnding::NotStarted
                          : progress.stopAsked ? RunEnding::Stopped
                                               : RunEnding::ByItself;
    if (started)
        ReportLostRows();
}

void PauseRecordingRun()
{
    SetPausedMenuState();
    RunState& run = TheRunState();
    if (run.recordMode == kRecordModeStream)
        BroadcastPauseContinueRequest();
    run.pauseFlag = 1;
    AddEvent("run pause", 0, {});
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
    AddEvent("run continue", 0, {});
}

void StopRecordingRun()
{
    RunState& run = TheRunState();
    run.pauseFlag = 0;
    run.runFlag = 0;
    stopChosen = true;
    TheRunProgress().stopAsked = true;
}

void NoteProgramClosing()
{
    programClosing = true;
    stopChosen = true;
    TheRunProgress().stopAsked = true;
}

bool EndRunWithoutDisplay(const std::string& reason)
{
    switch (stage) {
    case RunStage::None: return false;
    case RunStage::Starting:
        AddEvent("run start given up", 0, reason);
        RecordRunEnd(false, reason);
        return true;
    case RunStage::Recording:
        // A cycle still running is stopped; one that has returned ended as it did.
        if (TheRunState().runFlag == 1) {
            TheRunState().runFlag = 0;
            stopChosen = true;
            TheRunProgress().stopAsked = true;
        }
        // The cycle's own last step: every row written, the output files closed.
        WindowSession().sinks().catchUp(true);
        RecordRunEnd(true, reason);
        return true;
    }
    return false;
}

void SetRunStartCheck(RunStartCheck check)
{
    StartCheck() = std::move(check);
}

void ResetRunControl()
{
    programClosing = false;
    stage = RunStage::None;
    TheRunProgress() = RunProgress{};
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
