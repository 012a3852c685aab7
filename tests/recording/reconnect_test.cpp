// Lost sensors in the window's recording run, against the simulator: a TCP
// sensor that closes its link (the disconnect fault), a TCP sensor stopped
// and started again on the same port, a serial sensor whose pseudo-terminal
// goes away and comes back. With "Reconnect lost sensors" on, the rows go on
// in the same file, whole and none doubled; the sensor's panel shows when and
// where the link was lost; a run without any live sensor tells the operator
// and waits; the run's event file shows the gap. With the option off, the
// loss is shown and nothing is tried.
#include "acquisition/events/event_log.h"
#include "acquisition/run_state.h"
#include "app/operator_windows.h"
#include "app/program_options.h"
#include "app/program_state.h"
#include "config/config_access.h"
#include "config/config_panels.h"
#include "core/configuration/config_record.h"
#include "display/link_loss_display.h"
#include "display/operator_notice.h"
#include "display/stale_values.h"
#include "link/link_state.h"
#include "recording/run_control.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sensor_sim.h"
#include "support/test_files.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRunDeadlineMs = 40000;
constexpr int kSerialComPort = 7;

// Steps played from inside the run's event processing, one after another,
// each once its condition holds.
class RunScript {
public:
    RunScript& when(std::function<bool()> condition, std::function<void()> action)
    {
        steps_.push_back({std::move(condition), std::move(action)});
        return *this;
    }
    bool play()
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
                return;
            }
            if (next < steps_.size() && steps_[next].condition()) {
                const std::size_t step = next++;
                steps_[step].action();
            }
        });
        ticker.start();
        ChooseMenuItem(MENUBAR_RUN_START);
        ticker.stop();
        EXPECT_FALSE(late) << "the run outlived its deadline";
        EXPECT_EQ(next, steps_.size()) << "step " << next << " never ran";
        return !late && next == steps_.size();
    }

private:
    struct Step {
        std::function<bool()> condition;
        std::function<void()> action;
    };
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

std::string DataTip(int slot)
{
    QWidget* w = ControlWidget(Panels().sensorDisplay[std::size_t(slot)], PAGEPC4_DATA(1));
    return w != nullptr ? w->toolTip().toStdString() : std::string();
}

double Samples(int slot)
{
    return SlotOf(slot).sampleCount;
}

quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

// DATA1 of every row of an output file; a row that is not whole (date, time
// and sixteen values, each followed by a tab) fails the test.
std::vector<int> FirstValues(const std::string& path)
{
    const std::vector<std::string> lines = CrLfLines(ReadFileBytes(path));
    std::vector<int> values;
    for (std::size_t k = 5; k < lines.size(); ++k) { // after the five header lines
        const QStringList fields = QString::fromStdString(lines[k]).split(QLatin1Char('\t'));
        const bool whole = fields.size() == 19 && fields[18].isEmpty();
        EXPECT_TRUE(whole) << "row " << k - 5 << ": " << lines[k];
        if (whole)
            values.push_back(fields[2].toInt());
    }
    return values;
}

// Rows of a counter sensor: none doubled, none out of order; the count falls
// back only where a new simulator started counting from 0 again.
void ExpectCounterRows(const std::vector<int>& values, int restarts)
{
    int fallbacks = 0;
    for (std::size_t k = 1; k < values.size(); ++k) {
        ASSERT_NE(values[k], values[k - 1]) << "row " << k << " doubled";
        if (values[k] < values[k - 1]) {
            ++fallbacks;
            EXPECT_EQ(values[k], 0) << "row " << k;
        }
    }
    EXPECT_EQ(fallbacks, restarts);
}

class ReconnectTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        programDir_ = std::make_unique<ComPortsDir>();
        ASSERT_TRUE(out_.isValid());
        record_ = DefaultConfigRecord();
        for (SensorSettings& s : record_.sensors)
            s.enable = 0;
        for (ProductParameter& parameter : record_.parameters)
            parameter = ProductParameter{};
        OutputFileSettings& o = record_.output;
        o.saveData = 1;
        o.manualName = 0;
        o.automaticName = 1;
        o.directory = QDir::toNativeSeparators(out_.path()).toStdString();
        o.extension = "dat";
        o.parameterInFile = {};
        o.dataSave.fill(1);
        record_.recordMode = {2, 1, 0};
    }
    void TearDown() override
    {
        DiscardOperatorWindows();
        ResetProgramState();
        programDir_.reset();
        PanelSetFixture::TearDown();
    }

    SensorSettings& sensor(int slot) { return record_.sensors[std::size_t(slot - 1)]; }
    void useTcp(int slot, quint16 port)
    {
        SensorSettings& s = sensor(slot);
        s.enable = 1;
        s.protocol = kProtocolTcp;
        s.ipAddress = "127.0.0.1";
        s.portNumber = std::to_string(port);
    }
    void useSerial(int slot, const QString& device)
    {
        programDir_->map(kSerialComPort, device);
        SensorSettings& s = sensor(slot);
        s.enable = 1;
        s.protocol = kProtocolRs232;
        s.comPort = kSerialComPort;
        s.baudRateIndex = 4;
    }
    void applyConfiguration()
    {
        WriteConfigRecord(record_);
        ApplyConfigurationRules();
    }
    std::string outFile(int slot) const
    {
        return QDir(out_.path()).filePath(QStringLiteral("_Sensor %1.dat").arg(slot)).toStdString();
    }
    std::string eventFile() const
    {
        return QDir(out_.path()).filePath(QString::fromLatin1(kRunEventFileName)).toStdString();
    }
    static std::string Status(int slot)
    {
        std::string text;
        GetCtrlVal(Panels().sensorDisplay[std::size_t(slot)], PAGEPC4_STATUS, text);
        return text;
    }

    std::unique_ptr<ComPortsDir> programDir_;
    QTemporaryDir out_;
    ConfigRecord record_;
};

} // namespace

// The disconnect fault closes sensor 1's link after every 40 frames: it is
// tried again after 1 s and its stream goes on; sensor 2 is not disturbed.
TEST_F(ReconnectTest, aTcpLinkClosedByTheSensorIsReconnectedAndItsStreamGoesOn)
{
    SensorSim sim({"--signal", "counter", "--rate", "50", "--tcp", "0", "--fault", "disconnect:40",
                   "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    useTcp(2, sim.tcpPort(2));
    applyConfiguration();
    ScriptedDialogs dialogs;

    std::string lossShown;
    std::string statusShown;
    RunScript script;
    script
        .when([] { return TheRunState().runFlag == 1 && SlotOf(1).active == 0 && Samples(1) > 0; },
              [&] {
                  lossShown = LinkLossText(1);
                  statusShown = Status(1);
              })
        .when([] { return Samples(1) >= 80; }, [] { ChooseMenuItem(MENUBAR_RUN_STOP); });
    EXPECT_TRUE(script.play());

    EXPECT_EQ(statusShown, "Sensor is Disconnected");
    EXPECT_NE(lossShown.find("Link lost at "), std::string::npos) << lossShown;
    EXPECT_NE(lossShown.find("127.0.0.1:" + std::to_string(sim.tcpPort(1))), std::string::npos)
        << lossShown;
    sim.stop();
    const std::vector<int> first = FirstValues(outFile(1));
    EXPECT_GE(first.size(), 80u);
    ExpectCounterRows(first, 0);
    const std::vector<int> second = FirstValues(outFile(2));
    ExpectCounterRows(second, 0);
    for (std::size_t k = 1; k < second.size(); ++k)
        ASSERT_EQ(second[k], second[k - 1] + 1) << "sensor 2, row " << k;

    const std::string events = ReadFileBytes(eventFile());
    EXPECT_NE(events.find("Sensor 1 (Sensor 1): link lost: Sensor is Disconnected"),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("Sensor 1 (Sensor 1): reconnected: "), std::string::npos) << events;
    EXPECT_EQ(events.find("Sensor 2 (Sensor 2): link lost"), std::string::npos) << events;
    EXPECT_LT(events.find(" run start: record mode 2"),
              events.find("Sensor 1 (Sensor 1): link lost"));
    EXPECT_NE(events.find(" run stop"), std::string::npos) << events;
}

// A sensor that does not answer at the start, and that the operator goes on
// without, is tried again during the run as a lost one is: once its sensor
// answers, its rows go into its own output file, made with the others at the
// start. Its failure at the start is an event.
TEST_F(ReconnectTest, aSensorThatFailsAtTheStartIsTriedAgainAndRecordedOnceItAnswers)
{
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    SensorSim other({"--signal", "counter", "--rate", "50", "--tcp", "0"});
    ASSERT_TRUE(other.isReady()) << other.startError().toStdString();
    useTcp(1, port); // nothing listens there yet
    useTcp(2, other.tcpPort(1));
    applyConfiguration();
    ScriptedDialogs dialogs;
    dialogs.expectConfirm(true); // go on without sensor 1

    std::unique_ptr<SensorSim> late;
    bool greyedBefore = false;
    std::string statusAtStart;
    std::string statusRecorded;
    RunScript script;
    script
        .when([] { return Samples(2) >= 10; },
              [&] {
                  // Not zeros in black: its values say they were not read.
                  greyedBefore = SlotValuesStale(1) && DataTip(1) == kNotYetReadTip;
                  statusAtStart = Status(1);
                  late = std::make_unique<SensorSim>(QStringList{
                      "--signal", "counter", "--rate", "50", "--tcp", QString::number(port)});
              })
        .when([] { return Samples(1) >= 20; },
              [&] {
                  statusRecorded = Status(1);
                  ChooseMenuItem(MENUBAR_RUN_STOP);
              });
    EXPECT_TRUE(script.play());
    ASSERT_TRUE(late && late->isReady());
    EXPECT_TRUE(greyedBefore);
    // Once recorded, the status shows the sensor's answer, not the failure.
    EXPECT_EQ(statusAtStart, "CONNECTION FAILURE");
    EXPECT_EQ(statusRecorded, "Simulated sensor 1");

    const std::vector<int> values = FirstValues(outFile(1));
    EXPECT_EQ(values.size(), static_cast<std::size_t>(Samples(1)));
    EXPECT_GE(values.size(), 20u);
    ExpectCounterRows(values, 0);

    const std::string events = ReadFileBytes(eventFile());
    const std::size_t failed = events.find("Sensor 1 (Sensor 1): connection failure");
    const std::size_t connected = events.find("Sensor 1 (Sensor 1): connected: ");
    EXPECT_NE(failed, std::string::npos) << events;
    EXPECT_NE(connected, std::string::npos) << events;
    EXPECT_LT(failed, connected);
}

// The only sensor's simulator ends: the operator is told that no sensor is
// left and the run waits; a simulator started again on the same port is
// found, the notice goes, and the rows go on in the same file.
TEST_F(ReconnectTest, aTcpSensorStoppedAndStartedAgainOnItsPortIsRecordedOn)
{
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    const QStringList arguments = {"--signal", "counter", "--rate",
                                   "50",       "--tcp",   QString::number(port)};
    auto sim = std::make_unique<SensorSim>(arguments);
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    useTcp(1, port);
    applyConfiguration();
    ScriptedDialogs dialogs;

    double before = 0;
    std::string notice;
    std::string statusBefore;
    std::string statusLost;
    RunScript script;
    script
        .when([] { return Samples(1) >= 20; },
              [&] {
                  statusBefore = Status(1);
                  sim.reset();
              })
        .when([] { return SlotOf(1).active == 0 && !OperatorNoticeText().empty(); },
              [&] {
                  notice = OperatorNoticeText();
                  statusLost = Status(1);
                  before = Samples(1);
              })
        .when(After(2500), [&] { sim = std::make_unique<SensorSim>(arguments); })
        .when([&] { return Samples(1) >= before + 20; },
              [&] {
                  EXPECT_EQ(OperatorNoticeText(), "");
                  EXPECT_NE(LinkLossText(1).find("Link back at "), std::string::npos)
                      << LinkLossText(1);
                  // The status shows the sensor's answer again, as before the loss.
                  EXPECT_EQ(Status(1), statusBefore);
                  ChooseMenuItem(MENUBAR_RUN_STOP);
              });
    EXPECT_TRUE(script.play());
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    EXPECT_EQ(notice, kAllSensorsLostWaiting);
    EXPECT_EQ(statusLost, "Sensor is Disconnected");
    EXPECT_NE(statusBefore, statusLost);

    const std::vector<int> values = FirstValues(outFile(1));
    EXPECT_EQ(values.size(), static_cast<std::size_t>(Samples(1)));
    ExpectCounterRows(values, 1);

    const std::string events = ReadFileBytes(eventFile());
    const std::size_t lost = events.find("Sensor 1 (Sensor 1): link lost");
    const std::size_t tried = events.find("Sensor 1 (Sensor 1): reconnect: no answer; next try in");
    const std::size_t back = events.find("Sensor 1 (Sensor 1): reconnected: ");
    EXPECT_NE(lost, std::string::npos) << events;
    EXPECT_NE(tried, std::string::npos) << events;
    EXPECT_NE(back, std::string::npos) << events;
    EXPECT_LT(lost, tried);
    EXPECT_LT(tried, back);
}

// The far end of a serial sensor's pseudo-terminal goes away (an adapter
// pulled) and comes back under the same stable name.
TEST_F(ReconnectTest, aSerialDeviceThatGoesAwayAndComesBackIsRecordedOn)
{
    const QString stable = QDir(programDir_->path()).filePath(QStringLiteral("usb-adapter-port0"));
    const QStringList arguments = {"--signal", "counter",  "--rate", "50",  "--baud",
                                   "0",        "--serial", "--link", stable};
    auto sim = std::make_unique<SensorSim>(arguments);
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    useSerial(1, stable);
    applyConfiguration();
    ScriptedDialogs dialogs;

    double before = 0;
    std::string lossShown;
    std::string statusBefore;
    std::string statusBack;
    RunScript script;
    script
        .when([] { return Samples(1) >= 20; },
              [&] {
                  statusBefore = Status(1);
                  sim.reset();
              })
        .when([] { return SlotOf(1).active == 0; },
              [&] {
                  before = Samples(1);
                  lossShown = LinkLossText(1);
              })
        .when(After(1500), [&] { sim = std::make_unique<SensorSim>(arguments); })
        .when([&] { return Samples(1) >= before + 20; },
              [&] {
                  statusBack = Status(1);
                  ChooseMenuItem(MENUBAR_RUN_STOP);
              });
    EXPECT_TRUE(script.play());
    EXPECT_NE(lossShown.find(stable.toStdString()), std::string::npos) << lossShown;
    EXPECT_EQ(statusBack, statusBefore);
    EXPECT_NE(statusBack, "Sensor is Disconnected");

    const std::vector<int> values = FirstValues(outFile(1));
    EXPECT_EQ(values.size(), static_cast<std::size_t>(Samples(1)));
    ExpectCounterRows(values, 1);
    const std::string events = ReadFileBytes(eventFile());
    EXPECT_LT(events.find("Sensor 1 (Sensor 1): link lost"),
              events.find("Sensor 1 (Sensor 1): reconnected"));
    EXPECT_NE(events.find("Sensor 1 (Sensor 1): reconnected"), std::string::npos) << events;
}

// Configure > Options turns reconnecting off (saved in Options.cfg, not in
// the configuration): a lost sensor is shown and told, and not tried again.
// View > Event log lists the events as they come.
TEST_F(ReconnectTest, withReconnectOffALossIsShownAndNothingIsTried)
{
    InstallOperatorWindowItems();
    QWidget* window = PanelWidget(Panels().mainPanel);
    auto* options = window->findChild<QAction*>(QStringLiteral("MENUBAR_CONFIGURE_OPTIONS"));
    auto* eventLog = window->findChild<QAction*>(QStringLiteral("MENUBAR_VIEW_EVENTLOG"));
    ASSERT_NE(options, nullptr);
    ASSERT_NE(eventLog, nullptr);
    options->trigger();
    auto* panel = window->findChild<QDialog*>(QStringLiteral("OPTIONS_PANEL"));
    ASSERT_NE(panel, nullptr);
    auto* box = panel->findChild<QCheckBox*>(QStringLiteral("OPTION_RECONNECT"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text().toStdString(), kReconnectOptionText);
    box->setChecked(false);
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(CurrentOptions().reconnectLostSensors);
    const std::string saved =
        ReadFileBytes(QDir(programDir_->path()).filePath(kOptionsFile).toStdString());
    EXPECT_NE(saved.find("[OPTIONS]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("RECONNECT LOST SENSORS = 0"), std::string::npos) << saved;
    ResetProgramOptions();
    LoadProgramOptions(); // read back as the next start reads it
    EXPECT_FALSE(CurrentOptions().reconnectLostSensors);

    eventLog->trigger();
    auto* list = window->findChild<QPlainTextEdit*>(QStringLiteral("EVENT_LOG_LIST"));
    ASSERT_NE(list, nullptr);

    SensorSim sim(
        {"--signal", "counter", "--rate", "50", "--tcp", "0", "--fault", "disconnect:20"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    useTcp(1, sim.tcpPort(1));
    applyConfiguration();
    ScriptedDialogs dialogs;
    double lostAt = -1;
    std::string notice;
    RunScript script;
    script
        .when([] { return Samples(1) >= 10 && SlotOf(1).active == 0; },
              [&] {
                  lostAt = Samples(1);
                  notice = OperatorNoticeText();
              })
        .when(After(2500), [] { ChooseMenuItem(MENUBAR_RUN_STOP); });
    EXPECT_TRUE(script.play());
    EXPECT_EQ(notice, kAllSensorsLostStopped);
    EXPECT_EQ(Samples(1), lostAt);
    EXPECT_EQ(Status(1), "Sensor is Disconnected");

    const std::string shown = list->toPlainText().toStdString();
    EXPECT_NE(shown.find("run start: record mode 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Sensor 1 (Sensor 1): link lost: Sensor is Disconnected"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("reconnect"), std::string::npos) << shown;
    EXPECT_NE(shown.find("run stop"), std::string::npos) << shown;
}

// A sensor lost during a stream is not tried while the run is paused: its
// stream would run while the others are paused, and the continue request,
// which toggles, would pause it. It is found after the continue.
TEST_F(ReconnectTest, aLostSensorIsTriedAgainOnlyAfterThePause)
{
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    const QStringList arguments = {"--signal", "counter", "--rate",
                                   "50",       "--tcp",   QString::number(port)};
    auto sim = std::make_unique<SensorSim>(arguments);
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    useTcp(1, port);
    applyConfiguration();
    ScriptedDialogs dialogs;

    double before = 0;
    RunScript script;
    script.when([] { return Samples(1) >= 10; }, [&] { sim.reset(); })
        .when([] { return SlotOf(1).active == 0; },
              [&] {
                  ChooseMenuItem(MENUBAR_RUN_PAUSE);
                  sim = std::make_unique<SensorSim>(arguments);
                  before = Samples(1);
              })
        .when(After(2500),
              [&] {
                  EXPECT_EQ(SlotOf(1).active, 0) << "tried while paused";
                  ChooseMenuItem(MENUBAR_RUN_CONTINUE);
              })
        .when([&] { return Samples(1) >= before + 20; }, [] { ChooseMenuItem(MENUBAR_RUN_STOP); });
    EXPECT_TRUE(script.play());
    ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
    ExpectCounterRows(FirstValues(outFile(1)), 1);
    const std::string events = ReadFileBytes(eventFile());
    EXPECT_LT(events.find(" run continue"), events.find("Sensor 1 (Sensor 1): reconnected"))
        << events;
}
