// The recording run as the operator drives it from the Run menu, on the real
// panels, against simulated TCP sensors, with real output files in a temporary
// directory. The Start recording item's callback holds the whole run, so every
// later choice (Pause, Continue, Stop, the close box) is played by a script from
// inside the run's own event processing.
#include "acquisition/output_file.h"
#include "acquisition/run_state.h"
#include "app/program_publisher.h"
#include "app/program_state.h"
#include "config/config_access.h"
#include "config/config_panels.h"
#include "core/configuration/config_record.h"
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "recording/output_files.h"
#include "recording/run_control.h"
#include "recording/run_status_line.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sensor_sim.h"
#include "support/test_files.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRunDeadlineMs = 20000;
// Requests of the connection check of a sensor: a stream stop, then the check.
constexpr long long kCheckRequests = 2;
const std::string kSep(1, QDir::separator().toLatin1());

int Dimmed(int menuOrItem)
{
    int value = -1;
    GetMenuBarAttribute(Panels().menuBar, menuOrItem, ATTR_DIMMED, value);
    return value;
}

void ExpectDimmed(const std::map<int, int>& expected, const char* state)
{
    for (const auto& [entry, dimmed] : expected)
        EXPECT_EQ(Dimmed(entry), dimmed) << state << ": menu entry " << entry;
}

// The Run menu as the run state, the paused state and the idle state show it.
const std::map<int, int> kRunningRunMenu = {{MENUBAR_RUN_START, 1},
                                            {MENUBAR_RUN_PAUSE, 0},
                                            {MENUBAR_RUN_CONTINUE, 1},
                                            {MENUBAR_RUN_STOP, 0}};
const std::map<int, int> kPausedRunMenu = {{MENUBAR_RUN_START, 1},
                                           {MENUBAR_RUN_PAUSE, 1},
                                           {MENUBAR_RUN_CONTINUE, 0},
                                           {MENUBAR_RUN_STOP, 0}};
const std::map<int, int> kIdleRunMenu = {{MENUBAR_RUN_START, 0},
                                         {MENUBAR_RUN_PAUSE, 1},
                                         {MENUBAR_RUN_CONTINUE, 1},
                                         {MENUBAR_RUN_STOP, 1}};

// Rows of an output data file: the lines after the column titles.
int RowCount(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    const std::size_t titles = bytes.find("DATE\tTIME\t");
    if (titles == std::string::npos)
        return -1;
    int rows = 0;
    for (std::size_t at = bytes.find("\r\n", titles); at != std::string::npos;
         at = bytes.find("\r\n", at + 2)) {
        if (at + 2 < bytes.size())
            ++rows;
    }
    return rows;
}

// Plays steps from inside the run's event processing: every 5 ms the next
// step's condition is tested and, once it holds, its action runs.
class RunScript {
public:
    RunScript& when(std::function<bool()> condition, std::function<void()> action)
    {
        steps_.push_back({std::move(condition), std::move(action)});
        return *this;
    }
    RunScript& then(std::function<void()> action)
    {
        return when([] { return true; }, std::move(action));
    }

    // Chooses the Start recording item; returns when the run has ended. False
    // when a step never ran or the run outlived the deadline.
    bool play()
    {
        return playWith([] { ChooseMenuItem(MENUBAR_RUN_START); });
    }
    // The same, with the Start recording item chosen from RunUserInterface,
    // which returns its quit code in quitCode.
    bool playInEventLoop(int& quitCode)
    {
        return playWith([&quitCode] {
            QTimer::singleShot(0, [] { ChooseMenuItem(MENUBAR_RUN_START); });
            quitCode = RunUserInterface();
        });
    }

private:
    struct Step {
        std::function<bool()> condition;
        std::function<void()> action;
    };

    bool playWith(const std::function<void()>& run)
    {
        const QDeadlineTimer deadline(kRunDeadlineMs);
        bool late = false;
        std::size_t next = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (deadline.hasExpired()) {
                late = true;
                StopRecordingRun();
                QuitUserInterface(-5);
                return;
            }
            if (next < steps_.size() && steps_[next].condition()) {
                const std::size_t step = next++;
                steps_[step].action();
            }
        });
        ticker.start();
        run();
        ticker.stop();
        EXPECT_FALSE(late) << "the run outlived its deadline";
        EXPECT_EQ(next, steps_.size()) << "step " << next << " never ran";
        return !late && next == steps_.size();
    }

    std::vector<Step> steps_;
};

std::function<bool()> After(int milliseconds)
{
    auto clock = std::make_shared<QElapsedTimer>();
    return [clock, milliseconds] {
        if (!clock->isValid())
            clock->start();
        return clock->hasExpired(milliseconds);
    };
}

bool CycleRunning()
{
    return TheRunState().runFlag == 1;
}

class RunControlTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        programDir_ = std::make_unique<ComPortsDir>();
        ASSERT_TRUE(out_.isValid());
        resetRecord();
    }
    void TearDown() override
    {
        ResetProgramState();
        programDir_.reset();
        PanelSetFixture::TearDown();
    }

    // No sensor, no product parameter; every DATA value saved in automatically
    // named files in the output directory; record mode 1 every second.
    void resetRecord()
    {
        record_ = DefaultConfigRecord();
        for (int s = 1; s <= 8; ++s)
            sensor(s).enable = 0;
        for (ProductParameter& parameter : record_.parameters)
            parameter = ProductParameter{};
        OutputFileSettings& o = record_.output;
        o.saveData = 1;
        o.manualName = 0;
        o.automaticName = 1;
        o.directory = outDir();
        o.extension = "dat";
        o.parameterInFile = {};
        o.dataSave.fill(1);
        setRecordMode(1, 1, 1000);
    }

    SensorSettings& sensor(int slot) { return record_.sensors[std::size_t(slot - 1)]; }
    ProductParameter& parameter(int n) { return record_.parameters[std::size_t(n - 1)]; }
    void setRecordMode(int mode, int interval, int count)
    {
        record_.recordMode = {std::uint16_t(mode), std::uint16_t(interval), std::uint16_t(count)};
    }
    // The slot's sensor: the simulator's TCP sensor on 127.0.0.1.
    void useSensor(int slot, quint16 port)
    {
        SensorSettings& s = sensor(slot);
        s.enable = 1;
        s.protocol = kProtocolTcp;
        s.ipAddress = "127.0.0.1";
        s.portNumber = std::to_string(port);
    }
    // The configuration into the panels, and the panel rules over it, as a
    // configuration load leaves them.
    void applyConfiguration()
    {
        WriteConfigRecord(record_);
        ApplyConfigurationRules();
    }

    std::string outDir() const { return QDir::toNativeSeparators(out_.path()).toStdString(); }
    std::string outFile(const std::string& name) const { return outDir() + kSep + name; }
    // Output files, not counting the run's event file beside them.
    int outFileCount() const
    {
        QStringList files = QDir(out_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        files.removeAll(QString::fromLatin1(kRunEventFileName));
        return int(files.size());
    }

    static std::string Status(int s)
    {
        std::string text;
        GetCtrlVal(Panels().sensorDisplay[std::size_t(s)], PAGEPC4_STATUS, text);
        return text;
    }
    static bool CheckPending(int s) { return Status(s) == "TRY" && SlotOf(s).connected == 1; }
    // Requests the simulator's sensor took so far.
    static long long Requests(SensorSim& sim, int sensor) { return sim.counts()[sensor].requests; }

    std::unique_ptr<ComPortsDir> programDir_;
    QTemporaryDir out_;
    ConfigRecord record_;
};

} // namespace

// A configuration locked by password stays locked after the run, an unlocked
// one is unlocked again; while paused only Print joins the View menu.
TEST_F(RunControlTest, menusFollowTheRunAndComeBackAsTheyWere)
{
    applyConfiguration(); // no sensor: the run polls nobody
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        SetProtectionMenuState(locked);
        ScriptedDialogs dialogs;
        const std::map<int, int> otherMenusDimmed = {
            {MENUBAR_FILE, 1}, {MENUBAR_CONFIGURE, 1}, {MENUBAR_PASSWORD, 1}, {MENUBAR_VIEW, 0}};

        RunScript script;
        script
            .when(CycleRunning,
                  [&] {
                      ExpectDimmed(kRunningRunMenu, "running");
                      ExpectDimmed(otherMenusDimmed, "running");
                      EXPECT_EQ(Dimmed(MENUBAR_PRINT), 1);
                      ChooseMenuItem(MENUBAR_RUN_PAUSE);
                  })
            .then([&] {
                ExpectDimmed(kPausedRunMenu, "paused");
                ExpectDimmed(otherMenusDimmed, "paused");
                EXPECT_EQ(Dimmed(MENUBAR_PRINT), 0);
                ChooseMenuItem(MENUBAR_RUN_CONTINUE);
            })
            .then([&] {
                ExpectDimmed(kRunningRunMenu, "continued");
                ExpectDimmed(otherMenusDimmed, "continued");
                EXPECT_EQ(Dimmed(MENUBAR_PRINT), 1);
                ChooseMenuItem(MENUBAR_RUN_STOP);
            });
        EXPECT_TRUE(script.play());

        ExpectDimmed(kIdleRunMenu, "after the run");
        ExpectDimmed({{MENUBAR_FILE, locked ? 1 : 0},
                      {MENUBAR_CONFIGURE, locked ? 1 : 0},
                      {MENUBAR_PASSWORD, 0},
                      {MENUBAR_PRINT, 0},
                      {MENUBAR_PASSWORD_LOCK, locked ? 0 : 1}},
                     "after the run");
        EXPECT_EQ(TheRunState().runFlag, 0);
        EXPECT_EQ(TheRunState().pauseFlag, 0);
    }
}

// Record mode 0 with record count 3: three passes, then the run ends by
// itself; each sensor's file, named from the output directory and the
// selected parameter value, holds its header and three rows.
TEST_F(RunControlTest, recordModeZeroRunsItsCountAndRecordsEveryPass)
{
    SensorSim sim({"--tcp", "0", "--tcp", "0", "--signal", "counter"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    useSensor(3, sim.tcpPort(2));
    sensor(3).name = "Pump 3";
    parameter(1) = {1, "A7"};
    record_.output.parameterInFile[0] = 1;
    setRecordMode(0, 1, 3);
    applyConfiguration();
    // The samples of an earlier run are not counted in, and a slot that an
    // earlier run left out after a failed connection takes part again.
    SlotOf(1).sampleCount = 17.0;
    SlotOf(3).active = 0;
    ScriptedDialogs dialogs;

    EXPECT_TRUE(RunScript().play());

    EXPECT_EQ(TheRunState().cycleCounter, 3);
    EXPECT_EQ(TheRunState().runFlag, 0);
    const std::string file1 = outFile("A7_Sensor 1.dat");
    const std::string file3 = outFile("A7_Pump 3.dat");
    EXPECT_EQ(TheRunRecord().outputFilePath[1], file1);
    EXPECT_EQ(TheRunRecord().outputFilePath[3], file3);
    EXPECT_EQ(RowCount(file1), 3);
    EXPECT_EQ(RowCount(file3), 3);
    EXPECT_EQ(outFileCount(), 2);
    for (int s : {1, 3}) {
        double shown = -1;
        GetCtrlVal(Panels().sensorSummary[std::size_t(s)], PAGEPC8_SAMPLES, shown);
        EXPECT_EQ(shown, 3.0) << "slot " << s;
        EXPECT_EQ(SlotOf(s).connected, 0) << "slot " << s;
    }
    EXPECT_TRUE(sim.waitForLine("event 1 closed"));
    EXPECT_TRUE(sim.waitForLine("event 2 closed"));
    auto counts = sim.counts();
    EXPECT_EQ(counts[1].requests, kCheckRequests + 3); // three polls
    EXPECT_EQ(counts[2].requests, kCheckRequests + 3);
    ExpectDimmed(kIdleRunMenu, "after the run");
}

// Two sensors whose names differ but give one broker topic refuse the start
// while publishing is on, as they refuse the recorder's, before any output
// file is made; with publishing off the same sensors record.
TEST_F(RunControlTest, twoSensorsOnOneBrokerTopicRefuseTheStartWhilePublishing)
{
    SensorSim sim({"--tcp", "0", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    useSensor(2, sim.tcpPort(2));
    sensor(1).name = "Pump+1";
    sensor(2).name = "Pump#1";
    setRecordMode(0, 1, 1);
    applyConfiguration();
    QTemporaryDir queue;
    ASSERT_TRUE(queue.isValid());
    PublishSettings settings;
    settings.enabled = true;
    settings.brokerUrl = "mqtt://127.0.0.1:1"; // nobody listens: the readings would queue
    settings.station = "line1";
    settings.queueDirectory = queue.path().toStdString();
    std::string error;
    ASSERT_TRUE(StartProgramPublisher(settings, error)) << error;
    struct Stop {
        ~Stop() { StopProgramPublisher(); }
    } stop;
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage();
        EXPECT_TRUE(RunScript().play());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].title, "Publishing");
        EXPECT_EQ(dialogs.shown()[0].text,
                  "Publishing can not start: Sensor 1 (Pump+1) and sensor 2 (Pump#1) would "
                  "publish to the same topic quarvel/line1/Pump_1; give one of them another "
                  "name.");
        EXPECT_EQ(outFileCount(), 0);
        EXPECT_EQ(TheRunState().cycleCounter, 0);
        ExpectDimmed(kIdleRunMenu, "after the refused start");
    }
    StopProgramPublisher();
    ScriptedDialogs dialogs;
    EXPECT_TRUE(RunScript().play());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(TheRunState().cycleCounter, 1);
    EXPECT_EQ(outFileCount(), 2);
}

// Pause and Continue send the sensors a command-50 request in record mode 2
// only; Stop while paused ends the run. Modes 0 and 1: the check and one poll
// per pass, nothing more. Mode 2: the check, the stream start, pause,
// continue, pause and the stream stop.
TEST_F(RunControlTest, pauseAndContinueReachTheSensorsOnlyInStreamMode)
{
    SensorSim sim({"--tcp", "0", "--rate", "50"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(2, sim.tcpPort(1));
    record_.output.saveData = 0;
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "record mode " << mode);
        ResetLinks();
        setRecordMode(mode, 1, 1000);
        applyConfiguration();
        const long long before = Requests(sim, 1);
        ScriptedDialogs dialogs;

        RunScript script;
        script
            .when(
                [] {
                    return CycleRunning() &&
                           (TheRunState().recordMode != 2 || SlotOf(2).sampleCount >= 1.0);
                },
                [] { ChooseMenuItem(MENUBAR_RUN_PAUSE); })
            .then([] { ChooseMenuItem(MENUBAR_RUN_CONTINUE); })
            .then([] { ChooseMenuItem(MENUBAR_RUN_PAUSE); })
            .then([] {
                EXPECT_EQ(TheRunState().pauseFlag, 1);
                ChooseMenuItem(MENUBAR_RUN_STOP);
            });
        EXPECT_TRUE(script.play());

        EXPECT_EQ(TheRunState().runFlag, 0);
        EXPECT_EQ(TheRunState().pauseFlag, 0);
        EXPECT_TRUE(sim.waitForLine("event 1 closed"));
        const long long sent = Requests(sim, 1) - before;
        if (mode == 2)
            EXPECT_EQ(sent, kCheckRequests + 5);
        else
            EXPECT_EQ(sent, kCheckRequests + TheRunState().cycleCounter);
    }
}

// Record mode 2 with two sensors streaming at 25 and 40 frames/s and a third
// that answers its check but not the stream start (its reply is never sent and
// its data come too late to pass for one). The first Pause comes while
// the start still waits for the third, with the others' frames piling up in
// their buffers; a second Pause and Continue follow while streaming. Every
// frame the two sent is a row of their files, in order.
TEST_F(RunControlTest, pauseAndContinueLoseNoStreamedFrame)
{
    SensorSim sim({"--signal", "counter", "--tcp", "0", "--rate", "25", "--tcp", "0", "--rate",
                   "40", "--tcp", "0", "--fault", "silence/stream", "--fault", "delay:3500/data"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    for (int s = 1; s <= 3; ++s)
        useSensor(s, sim.tcpPort(s));
    setRecordMode(2, 1, 0);
    applyConfiguration();
    ScriptedDialogs dialogs;
    const auto pause = [] { ChooseMenuItem(MENUBAR_RUN_PAUSE); };
    const auto resume = [] { ChooseMenuItem(MENUBAR_RUN_CONTINUE); };

    RunScript script;
    script
        .when(
            [] {
                return CycleRunning() && SlotOf(1).frames.count() >= 200 &&
                       SlotOf(2).frames.count() >= 200;
            },
            pause)
        .when(After(300), resume)
        .when([] { return SlotOf(1).sampleCount >= 40 && SlotOf(2).sampleCount >= 60; }, pause)
        .when(After(300), resume)
        .when([] { return SlotOf(1).sampleCount >= 50 && SlotOf(2).sampleCount >= 75; },
              [&sim] { EXPECT_TRUE(sim.control("fault all silence/data on").startsWith("ok")); })
        .when(After(500), [] { ChooseMenuItem(MENUBAR_RUN_STOP); });
    EXPECT_TRUE(script.play());

    EXPECT_EQ(Status(3), "CONNECTION FAILURE");
    auto counts = sim.stop();
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("sensor " + std::to_string(s));
        const std::vector<std::string> lines =
            CrLfLines(ReadFileBytes(outFile("_Sensor " + std::to_string(s) + ".dat")));
        std::vector<int> first;
        for (std::size_t k = 5; k < lines.size(); ++k) // after the five header lines
            first.push_back(std::stoi(lines[k].substr(20)));
        // Less the replies: stream stop and check (the connection check),
        // stream start, and the stream stop at the end.
        EXPECT_EQ(static_cast<long long>(first.size()), counts[s].frames - 4);
        EXPECT_EQ(counts[s].dropped, 0);
        for (std::size_t k = 0; k < first.size(); ++k)
            ASSERT_EQ(first[k], static_cast<int>(k)) << "row " << k;
    }
}

// The disk of the output directory fills during a stream: the sensor's status
// display says so at once, the run goes on without a dialog, and after the
// run one message tells how many rows of which sensor were lost. The rows in
// the file and the rows lost make up every sample.
TEST_F(RunControlTest, fullDiskDuringTheRunIsToldAtOnceAndItsLossAfterTheRun)
{
    const TemporaryMount mount(TemporaryMount::Kind::Tmpfs, QStringLiteral("64k"));
    SKIP_UNLESS_MOUNTED(mount);
    SensorSim sim({"--signal", "counter", "--tcp", "0", "--rate", "200"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    record_.output.directory = mount.dir().path();
    setRecordMode(2, 1, 0);
    applyConfiguration();
    const std::string file = mount.dir().file("_Sensor 1.dat");
    const std::string told = FileErrorText("No space left on device");
    ScriptedDialogs dialogs;
    dialogs.expectMessage();

    RunScript script;
    script.when([] { return SlotOf(1).sampleCount >= 20; }, [&mount] { mount.fill(); })
        .when([&told] { return Status(1) == told; },
              [&] {
                  EXPECT_TRUE(dialogs.shown().empty());
                  std::string onSummary;
                  GetCtrlVal(Panels().sensorSummary[1], PAGEPC8_STATUS, onSummary);
                  EXPECT_EQ(onSummary, told);
              })
        .when(After(300), [] { ChooseMenuItem(MENUBAR_RUN_STOP); });
    EXPECT_TRUE(script.play());

    const OutputFileTrouble trouble = WindowSession().outputFiles().troubleOf(1);
    EXPECT_EQ(trouble.episodes, 1);
    EXPECT_GT(trouble.rowsLost, 0u);
    EXPECT_EQ(static_cast<double>(RowCount(file)) + static_cast<double>(trouble.rowsLost),
              SlotOf(1).sampleCount);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    EXPECT_EQ(dialogs.shown()[0].text,
              kLostRowsText + LostRowsLine(1, "Sensor 1", trouble.rowsLost, file));
}

// Parameter 3 holds a full stop: the message names parameter 3, and the start
// ends there: parameter 4 is not checked, parameter 7 not asked, no sensor
// connected, no file named.
TEST_F(RunControlTest, forbiddenCharacterInAPanelParameterEndsTheStart)
{
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    parameter(1) = {1, "fine"};
    parameter(3) = {1, "A.B"};
    parameter(4) = {1, "x/y"};
    parameter(7) = {1, "Batch number"};
    applyConfiguration();
    ScriptedDialogs dialogs;
    dialogs.expectMessage();

    EXPECT_TRUE(RunScript().play());

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    EXPECT_EQ(dialogs.shown()[0].text, "Don't use the signs / \\ : . * ? \" < > | for Parameter 3");
    EXPECT_NE(Status(1), "TRY");
    EXPECT_EQ(Requests(sim, 1), 0);
    EXPECT_EQ(outFileCount(), 0);
    EXPECT_EQ(TheRunState().cycleCounter, 0);
    ExpectDimmed(kIdleRunMenu, "after the start");
    EXPECT_EQ(Dimmed(MENUBAR_FILE), 0);
}

// Enabled parameters 6 to 10 are asked with their texts as questions, a
// forbidden character is refused and asked again, an empty answer is taken,
// disabled parameters are neither asked nor kept.
TEST_F(RunControlTest, promptedParametersAreAskedUntilTheAnswerIsClean)
{
    parameter(1) = {1, "P1"};
    parameter(2) = {0, "zz"};
    parameter(6) = {0, "Lot"};
    parameter(7) = {1, "Batch number"};
    parameter(8) = {0, "Shift"};
    parameter(9) = {1, "Operator"};
    parameter(10) = {1, "Comment"};
    record_.output.saveData = 0;
    setRecordMode(0, 0, 1);
    applyConfiguration();
    TheRunRecord().parameterValue[6] = "from the last run";
    ScriptedDialogs dialogs;
    dialogs.expectPrompt("x/y");
    dialogs.expectMessage();
    dialogs.expectPrompt("B-12");
    dialogs.expectPrompt(std::string(120, 'o'));
    dialogs.expectPrompt("");

    EXPECT_TRUE(RunScript().play());

    using Kind = ScriptedDialogs::Kind;
    const std::vector<std::tuple<Kind, std::string, std::string>> expected = {
        {Kind::Prompt, "Insert Product Parameter", "Batch number"},
        {Kind::Message, "ATTENTION!", "Don't use the signs / \\ : . * ? \" < > | for Parameter 7"},
        {Kind::Prompt, "Insert Product Parameter", "Batch number"},
        {Kind::Prompt, "Insert Product Parameter", "Operator"},
        {Kind::Prompt, "Insert Product Parameter", "Comment"}};
    ASSERT_EQ(dialogs.shown().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogs.shown()[i].kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(dialogs.shown()[i].title, std::get<1>(expected[i])) << i;
        EXPECT_EQ(dialogs.shown()[i].text, std::get<2>(expected[i])) << i;
    }
    const RunRecord& run = TheRunRecord();
    const std::vector<std::string> values = {
        "", "P1", "", "", "", "", "", "B-12", "", std::string(99, 'o'), ""};
    for (std::size_t n = 1; n <= 10; ++n)
        EXPECT_EQ(run.parameterValue[n], values[n]) << "parameter " << n;
    EXPECT_EQ(run.parameterText[6], "Lot");
    EXPECT_EQ(run.parameterText[7], "Batch number");
    EXPECT_EQ(run.parameterEnable[6], 0);
    EXPECT_EQ(run.parameterEnable[7], 1);
    EXPECT_EQ(TheRunState().cycleCounter, 1); // with no sensor the cycle still runs
}

// Each refused start step shows its message, ends the start before the cycle
// and leaves the files in the output directory as they were; the sensors that
// were connected are disconnected again.
TEST_F(RunControlTest, refusedStartStepsLeaveTheFilesAlone)
{
    // Sensor 2 never answers the check.
    SensorSim sim({"--tcp", "0", "--tcp", "0", "--fault", "silence/check"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    const std::string existing = outFile("_Sensor 1.dat");
    // 250 bytes: within the directory's capacity, too long with the file name.
    const std::string longDirectory = outDir() + kSep + std::string(249 - outDir().size(), 'd');

    struct Case {
        const char* name;
        int simSensor;
        std::function<void(OutputFileSettings&)> configure;
        std::function<void(ScriptedDialogs&)> answers; // before the final message
        std::string message;
    };
    const std::vector<Case> cases = {
        {"connection refused", 2, [](OutputFileSettings&) {},
         [](ScriptedDialogs& d) { d.expectConfirm(false); }, kRecordingAbortedText},
        {"replacement refused", 1, [](OutputFileSettings&) {},
         [](ScriptedDialogs& d) { d.expectConfirm(false); }, kNoFileNameText},
        {"file dialog cancelled", 1,
         [](OutputFileSettings& o) {
             o.manualName = 1;
             o.automaticName = 0;
         },
         [](ScriptedDialogs& d) { d.expectFileSelect(VAL_NO_FILE_SELECTED); }, kNoFileNameText},
        {"path too long", 1,
         [&longDirectory](OutputFileSettings& o) { o.directory = longDirectory; },
         [](ScriptedDialogs&) {}, OutputPathTooLongText(longDirectory + kSep + "_Sensor 1.dat")},
        {"directory missing", 1,
         [this](OutputFileSettings& o) { o.directory = outFile("missing"); },
         [](ScriptedDialogs&) {},
         std::string(kCannotCreateText) + "\n" + outFile("missing") + kSep +
             "_Sensor 1.dat\nNo such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLinks();
        resetRecord();
        useSensor(1, sim.tcpPort(c.simSensor));
        c.configure(record_.output);
        applyConfiguration();
        WriteFileBytes(existing, "old");
        const long long before = Requests(sim, c.simSensor);
        ScriptedDialogs dialogs;
        c.answers(dialogs);
        dialogs.expectMessage();

        EXPECT_TRUE(RunScript().play());

        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().kind, ScriptedDialogs::Kind::Message);
        EXPECT_EQ(dialogs.shown().back().text, c.message);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(ReadFileBytes(existing), "old");
        EXPECT_EQ(outFileCount(), 1);
        EXPECT_EQ(TheRunState().cycleCounter, 0);
        EXPECT_EQ(Requests(sim, c.simSensor) - before, kCheckRequests);
        EXPECT_EQ(SlotOf(1).connected, 0);
        ExpectDimmed(kIdleRunMenu, "after the start");
        EXPECT_EQ(Dimmed(MENUBAR_CONFIGURE), 0);
    }
}

// The main window's close box during the connection step gives up the start:
// no file named or created, no cycle, the links closed, the menus back, and
// the event loop ends. During the cycle it ends the run through its normal end.
TEST_F(RunControlTest, closeBoxEndsTheRunAndTheEventLoop)
{
    SensorSim sim({"--tcp", "0", "--fault", "delay:800/check"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    applyConfiguration();
    const auto closeMainWindow = [] { PanelWidget(Panels().mainPanel)->close(); };

    for (const bool starting : {true, false}) {
        SCOPED_TRACE(starting ? "while connecting" : "in the cycle");
        ResetLinks();
        const long long before = Requests(sim, 1);
        ScriptedDialogs dialogs;
        RunScript script;
        script.when([starting] { return starting ? CheckPending(1) : CycleRunning(); },
                    closeMainWindow);
        int quitCode = -1;
        EXPECT_TRUE(script.playInEventLoop(quitCode));

        EXPECT_EQ(quitCode, 0);
        EXPECT_EQ(TheRunState().runFlag, 0);
        EXPECT_EQ(TheRunState().cycleCounter, starting ? 0 : 1);
        EXPECT_EQ(outFileCount(), starting ? 0 : 1);
        EXPECT_TRUE(sim.waitForLine("event 1 closed"));
        EXPECT_EQ(SlotOf(1).connected, 0);
        EXPECT_EQ(Requests(sim, 1) - before, kCheckRequests + (starting ? 0 : 1)); // one poll
        ExpectDimmed(kIdleRunMenu, "after the run");
        EXPECT_EQ(Dimmed(MENUBAR_FILE), 0);
        QDir(out_.path()).removeRecursively();
        QDir().mkpath(out_.path());
    }
}

// A Pause chosen while the sensors are being connected stays in force: the
// cycle holds from its first pass. A Stop chosen then is overridden: the run
// makes its passes.
TEST_F(RunControlTest, pauseChosenWhileStartingHoldsAndStopIsOverridden)
{
    SensorSim sim({"--tcp", "0", "--fault", "delay:300/check"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    record_.output.saveData = 0;
    ScriptedDialogs dialogs;

    // Paused, the record interval of 0 s would otherwise pass at once.
    setRecordMode(1, 0, 0);
    applyConfiguration();
    RunScript paused;
    paused.when([] { return CheckPending(1); }, [] { ChooseMenuItem(MENUBAR_RUN_PAUSE); })
        .when(CycleRunning, [] {})
        .when(After(300), [] {
            EXPECT_EQ(TheRunState().cycleCounter, 0);
            EXPECT_EQ(TheRunState().pauseFlag, 1);
            ExpectDimmed(kPausedRunMenu, "paused while starting");
            ChooseMenuItem(MENUBAR_RUN_STOP);
        });
    EXPECT_TRUE(paused.play());
    EXPECT_EQ(TheRunState().cycleCounter, 1);
    EXPECT_TRUE(sim.waitForLine("event 1 closed"));

    ResetLinks();
    setRecordMode(0, 0, 2);
    applyConfiguration();
    const long long before = Requests(sim, 1);
    RunScript stopped;
    stopped.when([] { return CheckPending(1); }, [] { ChooseMenuItem(MENUBAR_RUN_STOP); });
    EXPECT_TRUE(stopped.play());
    EXPECT_EQ(TheRunState().cycleCounter, 2);
    EXPECT_TRUE(sim.waitForLine("event 1 closed"));
    EXPECT_EQ(Requests(sim, 1) - before, kCheckRequests + 2); // two polls
}

// Record mode 2: a Pause chosen while the stream start waits for the first
// sensor goes out at once, and the second sensor still gets the stream start
// request, not a second pause request: it stays in the run.
TEST_F(RunControlTest, pauseDuringTheStreamStartKeepsTheOtherSensors)
{
    SensorSim sim({"--tcp", "0", "--fault", "delay:500/stream", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    useSensor(2, sim.tcpPort(2));
    record_.output.saveData = 0;
    setRecordMode(2, 1, 0);
    applyConfiguration();
    ScriptedDialogs dialogs;

    RunScript script;
    script.when(CycleRunning, [] { ChooseMenuItem(MENUBAR_RUN_PAUSE); }).when(After(1000), [] {
        ChooseMenuItem(MENUBAR_RUN_STOP);
    });
    EXPECT_TRUE(script.play());

    for (int s : {1, 2}) {
        EXPECT_EQ(SlotOf(s).active, 1) << "slot " << s;
        EXPECT_NE(Status(s), "CONNECTION FAILURE") << "slot " << s;
    }
    EXPECT_TRUE(sim.waitForLine("event 2 closed"));
    auto counts = sim.counts();
    EXPECT_EQ(counts[1].requests, kCheckRequests + 3); // stream start, pause, stream stop
    EXPECT_EQ(counts[2].requests, kCheckRequests + 3); // pause, stream start, stream stop
}

// The status line follows the run: starting, then running a counted run with
// its pass and time left and the rows written per sensor, paused, and after
// the last pass it says that the run ended by itself. A stopped stream run
// says it was stopped.
// Eight sensors' rows do not fit the line of a 790 pixel window: it is cut
// with an ellipsis and keeps its whole text in the tool tip.
TEST_F(RunControlTest, statusLineCutsWithAnEllipsisWhatDoesNotFit)
{
    for (int s = 1; s <= 8; ++s) {
        SlotOf(s).active = 1;
        SlotOf(s).sampleCount = 103854;
    }
    TheRunRecord().saveData = 1;
    TheRunProgress().lastEnding = RunEnding::Stopped;
    QWidget* window = PanelWidget(Panels().mainPanel);
    window->resize(790, window->height());
    window->show();
    const std::string whole = CurrentRunStatusText();
    EXPECT_NE(whole.find("rows 1: 103854"), std::string::npos) << whole;
    EXPECT_NE(whole.find("8: 103854"), std::string::npos) << whole;
    auto* section = window->findChild<QLabel*>(QStringLiteral("RUN_STATUS"));
    ASSERT_NE(section, nullptr);
    QDeadlineTimer deadline(5000);
    while (!section->text().endsWith(QChar(0x2026)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(section->text().endsWith(QChar(0x2026))) << section->text().toStdString();
    EXPECT_LE(section->width(), window->width());
    EXPECT_EQ(section->toolTip().toStdString(), whole);
    window->hide();
    TheRunProgress().lastEnding = RunEnding::None;
}

TEST_F(RunControlTest, statusLineFollowsTheRunAndTellsHowItEnded)
{
    // The first sensor's check is answered late, so the start takes a while.
    SensorSim sim({"--rate", "50", "--tcp", "0", "--fault", "delay:200/check", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useSensor(1, sim.tcpPort(1));
    useSensor(4, sim.tcpPort(2));
    setRecordMode(0, 1, 3);
    applyConfiguration();
    EXPECT_EQ(CurrentRunStatusText(), "Idle");
    ScriptedDialogs dialogs;
    std::vector<std::string> seen;
    RunScript counted;
    counted
        .when([] { return TheRunProgress().phase == RunPhase::Starting; },
              [&] { seen.push_back(CurrentRunStatusText()); })
        .when([] { return CycleRunning() && TheRunState().cycleCounter >= 1; },
              [&] {
                  seen.push_back(CurrentRunStatusText());
                  ChooseMenuItem(MENUBAR_RUN_PAUSE);
              })
        .then([&] {
            seen.push_back(CurrentRunStatusText());
            ChooseMenuItem(MENUBAR_RUN_CONTINUE);
        });
    EXPECT_TRUE(counted.play());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Starting \u00b7 counted passes");
    EXPECT_EQ(seen[1].rfind("Running \u00b7 counted passes \u00b7 pass 2 of 3, 0:01 left \u00b7 "
                            "rows 1: 1  4: 1 \u00b7 ",
                            0),
              0u)
        << seen[1];
    EXPECT_EQ(seen[2].rfind("Paused \u00b7 counted passes \u00b7 pass ", 0), 0u) << seen[2];
    EXPECT_EQ(
        CurrentRunStatusText().rfind("Idle \u2013 the last run ended by itself after 3 passes", 0),
        0u)
        << CurrentRunStatusText();

    ResetLinks();
    setRecordMode(2, 1, 0);
    parameter(1) = {1, "B"}; // new file names
    record_.output.parameterInFile[0] = 1;
    applyConfiguration();
    RunScript stopped;
    stopped.when([] { return CycleRunning() && SlotOf(1).sampleCount >= 5; },
                 [&] {
                     const std::string text = CurrentRunStatusText();
                     EXPECT_EQ(text.rfind("Running \u00b7 stream \u00b7 elapsed 0:0", 0), 0u)
                         << text;
                     EXPECT_NE(text.find("rows/s"), std::string::npos) << text;
                     ChooseMenuItem(MENUBAR_RUN_STOP);
                 });
    EXPECT_TRUE(stopped.play());
    EXPECT_EQ(CurrentRunStatusText().rfind("Idle \u2013 the last run was stopped after 0:0", 0), 0u)
        << CurrentRunStatusText();
}
