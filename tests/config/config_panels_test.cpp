// The configuration panels' rules and callbacks on the real panel set: what
// the operator's commits show, hide, dim, set and copy, the main window's
// sensor displays that follow the sensor settings, the run-time copies in the
// link state and the run record, the directory chooser and the close reminders.
#include "config/config_access.h"
#include "config/config_file.h"
#include "config/config_panels.h"
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "link/ports/com_port_paths.h"
#include "link/ports/serial_port.h"
#include "link/transport.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sensor_sim.h"
#include "ui/callback_table.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// This is the text of the message that closing any configuration pop-up shows.
constexpr const char* kReminder =
    "Configuration datas have been recognised. \nDo not forget to save the configurations to file.";
// This warning is shown when a committed sensor name or parameter text holds one of the listed
// characters.
constexpr const char* kForbiddenWarning = "Don't use the signs / \\ : . * ? \" < > |";

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

bool Visible(int panel, int control)
{
    // The sentinel -1 makes a failed read return false, and the EXPECT records the failing status
    // next to the control id.
    int value = -1;
    EXPECT_EQ(GetCtrlAttribute(panel, control, ATTR_VISIBLE, value), 0) << control;
    return value == 1;
}

bool Dimmed(int panel, int control)
{
    int value = -1;
    EXPECT_EQ(GetCtrlAttribute(panel, control, ATTR_DIMMED, value), 0) << control;
    return value == 1;
}

int IntOf(int panel, int control)
{
    // The sentinel stays in place if GetCtrlVal writes nothing, so a failed read cannot pass for a
    // real zero.
    int value = -12345;
    GetCtrlVal(panel, control, value);
    return value;
}

std::string TextOf(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return text;
}

// Operator actions on the real widgets: they commit as the operator's do.
void Click(int panel, int control)
{
    // click() emits the button's signals as a real click does. An ASSERT failure here only leaves
    // the helper, so the calling test goes on and reports its own failures too.
    auto* button = qobject_cast<QAbstractButton*>(ControlWidget(panel, control));
    ASSERT_NE(button, nullptr) << control;
    button->click();
}

// setText alone is no commit (a value set without Return is not copied). The Return key press that
// follows is what makes the field commit and run its callback.
void Type(int panel, int control, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(ControlWidget(panel, control));
    ASSERT_NE(edit, nullptr) << control;
    edit->setText(QString::fromStdString(text));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

// setCurrentIndex does not emit activated, which Qt emits only for user choices, so the signal is
// emitted by hand to reach the mode callback.
void Pick(int panel, int control, int index)
{
    auto* ring = qobject_cast<QComboBox*>(ControlWidget(panel, control));
    ASSERT_NE(ring, nullptr) << control;
    ring->setCurrentIndex(index);
    emit ring->activated(index);
}

// The configuration path is set to a fixed string so that the directory-chooser test can see it
// left alone on cancel. The rules run once after the initial record, as after a load.
class ConfigPanelsTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        ConfigurationPath() = "/somewhere/config.cfg";
        SetInitialConfigRecord();
        ApplyConfigurationRules();
    }
    void TearDown() override
    {
        // ResetLinks runs before the base TearDown, while the panel set still exists, so links
        // opened by a test are closed first.
        ResetLinks();
        PanelSetFixture::TearDown();
    }

    // The record written into the panels, then every rule run, as after a load.
    static void Load(const ConfigRecord& record)
    {
        WriteConfigRecord(record);
        ApplyConfigurationRules();
    }

    static int slotPanel(int slot) { return panels().sensorSlot[Index(slot)]; }
    static int display(int slot) { return panels().sensorDisplay[Index(slot)]; }
    static int summary(int slot) { return panels().sensorSummary[Index(slot)]; }
    static int output() { return panels().outputFile; }
};

// Only the given slot changes from the defaults; its COM port and IP address are given values the
// connection test looks for.
ConfigRecord WithSensor(int slot, int enable, int protocol)
{
    ConfigRecord record = DefaultConfigRecord();
    SensorSettings& s = record.sensors[Index(slot - 1)];
    s.enable = enable;
    s.protocol = static_cast<std::uint16_t>(protocol);
    s.comPort = 7;
    s.ipAddress = "192.0.2.17";
    return record;
}

// Output settings with saving on and the given file-name mode flags.
ConfigRecord WithSaving(int saveData, int manual, int automatic)
{
    ConfigRecord record = DefaultConfigRecord();
    record.output.saveData = saveData;
    record.output.manualName = manual;
    record.output.automaticName = automatic;
    // Every parameter is enabled, so no parameter-in-file check box is dimmed or cleared by a
    // disabled parameter.
    for (ProductParameter& p : record.parameters)
        p.enable = 1;
    return record;
}

// The result holds one entry per parameter, 1 where its parameter-in-file check box is visible,
// compared below with kAllShown or kAllHidden.
std::vector<int> ParamInFileVisibility(int panel)
{
    std::vector<int> shown;
    for (int n = 1; n <= kProductParameters; ++n)
        shown.push_back(Visible(panel, OUTPUTP_PARAMINFILE(n)) ? 1 : 0);
    return shown;
}
const std::vector<int> kAllShown(Index(kProductParameters), 1);
const std::vector<int> kAllHidden(Index(kProductParameters), 0);

// ------------------------------------------------------------ sensor slots

TEST_F(ConfigPanelsTest, enableOffHidesTheSlotsElementsAndDeactivatesItAtOnce)
{
    Load(WithSensor(3, 1, 1));
    ASSERT_EQ(SlotOf(3).active, 1);
    // The failure indicators are shown by hand, so the test can see disabling hide them as well.
    SetCtrlAttribute(display(3), PAGEPC4_FAILURE, ATTR_VISIBLE, 1);
    SetCtrlAttribute(summary(3), PAGEPC8_FAILURE, ATTR_VISIBLE, 1);

    // One click toggles the enable check box from 1 to 0. The slot is deactivated in the link
    // state straight away, without another run of the rules.
    Click(slotPanel(3), SLOTP_ENABLE);

    EXPECT_EQ(SlotOf(3).active, 0);
    for (int c : {SLOTP_NAME, SLOTP_CONNECTION, SLOTP_COMPORT, SLOTP_BAUDRATE, SLOTP_IPADDRESS,
                  SLOTP_PORTNUMBER})
        EXPECT_FALSE(Visible(slotPanel(3), c)) << c;
    // The caption, enable and protocol controls stay visible, so that the operator can turn the
    // slot on again.
    for (int c : {SLOTP_CAPTION, SLOTP_ENABLE, SLOTP_PROTOCOL})
        EXPECT_TRUE(Visible(slotPanel(3), c)) << c;
    for (int c :
         {PAGEPC4_SAMPLES, PAGEPC4_COMPORT, PAGEPC4_IPADDRESS, PAGEPC4_STATUS, PAGEPC4_FAILURE})
        EXPECT_FALSE(Visible(display(3), c)) << c;
    for (int n = 1; n <= kDataValues; ++n)
        EXPECT_FALSE(Visible(display(3), PAGEPC4_DATA(n))) << n;
    EXPECT_TRUE(Visible(display(3), PAGEPC4_NAME));
    for (int c : {PAGEPC8_DECORATION, PAGEPC8_SAMPLES, PAGEPC8_STATUS, PAGEPC8_FAILURE})
        EXPECT_FALSE(Visible(summary(3), c)) << c;
    EXPECT_TRUE(Visible(summary(3), PAGEPC8_NAME));

    // Enabling again shows the slot's elements, but no failure until one happens.
    Click(slotPanel(3), SLOTP_ENABLE);
    EXPECT_EQ(SlotOf(3).active, 1);
    for (int c : {SLOTP_NAME, SLOTP_CONNECTION, SLOTP_IPADDRESS, SLOTP_PORTNUMBER})
        EXPECT_TRUE(Visible(slotPanel(3), c)) << c;
    for (int c :
         {int{PAGEPC4_SAMPLES}, PAGEPC4_DATA(16), int{PAGEPC4_IPADDRESS}, int{PAGEPC4_STATUS}})
        EXPECT_TRUE(Visible(display(3), c)) << c;
    for (int c : {PAGEPC8_DECORATION, PAGEPC8_SAMPLES, PAGEPC8_STATUS})
        EXPECT_TRUE(Visible(summary(3), c)) << c;
    // The failure indicators the test showed earlier are not shown again by re-enabling the slot.
    EXPECT_FALSE(Visible(display(3), PAGEPC4_FAILURE));
    EXPECT_FALSE(Visible(summary(3), PAGEPC8_FAILURE));
}

TEST_F(ConfigPanelsTest, protocolDecidesBetweenSerialAndTcpFieldsAndDisplays)
{
    struct Case {
        int protocol;
        bool serial;
    };
    // A protocol other than RS-232 (2 from a loaded file) counts as TCP.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(c.protocol);
        // Slot 4 is left at its defaults here, and the checks further down expect all its
        // connection fields hidden.
        Load(WithSensor(5, 1, c.protocol));
        EXPECT_EQ(SlotOf(5).active, 1);
        EXPECT_EQ(SlotOf(5).protocol, c.protocol);
        EXPECT_EQ(Visible(slotPanel(5), SLOTP_COMPORT), c.serial);
        EXPECT_EQ(Visible(slotPanel(5), SLOTP_BAUDRATE), c.serial);
        EXPECT_EQ(Visible(slotPanel(5), SLOTP_IPADDRESS), !c.serial);
        EXPECT_EQ(Visible(slotPanel(5), SLOTP_PORTNUMBER), !c.serial);
        EXPECT_TRUE(Visible(slotPanel(5), SLOTP_PROTOCOL));
        EXPECT_EQ(Visible(display(5), PAGEPC4_COMPORT), c.serial);
        EXPECT_EQ(Visible(display(5), PAGEPC4_IPADDRESS), !c.serial);
        // The captions that share a place on the slot panel follow their fields.
        QWidget* slotWidget = PanelWidget(slotPanel(5));
        EXPECT_EQ(slotWidget->findChild<QLabel*>("captionSlotComPort")->isHidden(), !c.serial);
        EXPECT_EQ(slotWidget->findChild<QLabel*>("captionSlotIpAddress")->isHidden(), c.serial);
        // A disabled slot shows neither.
        EXPECT_FALSE(Visible(slotPanel(4), SLOTP_COMPORT));
        EXPECT_FALSE(Visible(slotPanel(4), SLOTP_IPADDRESS));
        EXPECT_FALSE(Visible(display(4), PAGEPC4_COMPORT));
        EXPECT_FALSE(Visible(display(4), PAGEPC4_IPADDRESS));
    }
}

TEST_F(ConfigPanelsTest, connectionDetailsGoIntoTheLinkStateAndTheDisplays)
{
    ComPortsDir dir;
    // ComPorts.cfg maps COM7 to a device. Slot 1 has no mapping, so its tooltip falls back to
    // DefaultComPortDevice(1).
    dir.map(7, "/dev/ttyUSB3");
    Load(WithSensor(2, 1, 0));
    EXPECT_EQ(SlotOf(2).comPort, 7);
    EXPECT_EQ(SlotOf(2).ipAddress, "192.0.2.17");
    EXPECT_EQ(IntOf(display(2), PAGEPC4_COMPORT), 7);
    EXPECT_EQ(TextOf(display(2), PAGEPC4_IPADDRESS), "192.0.2.17");
    EXPECT_EQ(ControlWidget(display(2), PAGEPC4_COMPORT)->toolTip().toStdString(),
              "COM7 = /dev/ttyUSB3");
    EXPECT_EQ(ControlWidget(display(1), PAGEPC4_COMPORT)->toolTip().toStdString(),
              "COM1 = " + DefaultComPortDevice(1));
}

TEST_F(ConfigPanelsTest, comPortsFileIsReadOncePerRunOfTheRulesAndBounded)
{
    ComPortsDir dir;
    dir.map(7, "/dev/ttyUSB3");
    Load(WithSensor(2, 1, 0));
    // The number of file reads is counted around one more run of the rules: exactly one read,
    // however many slots are shown.
    const int before = Links().serial.comPorts().fileReads();
    ApplyConfigurationRules();
    EXPECT_EQ(Links().serial.comPorts().fileReads() - before, 1);
    EXPECT_EQ(ControlWidget(display(2), PAGEPC4_COMPORT)->toolTip().toStdString(),
              "COM7 = /dev/ttyUSB3");

    // A file beyond the bound is not read: every port has its own device.
    QFile file(dir.path() + QStringLiteral("/ComPorts.cfg"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(QByteArray(static_cast<qsizetype>(kComPortsFileMaxBytes), ';')),
              static_cast<qint64>(kComPortsFileMaxBytes));
    file.close();
    ApplyConfigurationRules();
    EXPECT_EQ(ControlWidget(display(2), PAGEPC4_COMPORT)->toolTip().toStdString(),
              "COM7 = " + DefaultComPortDevice(7));
}

TEST_F(ConfigPanelsTest, forbiddenCharacterInANameKeepsTheOldNamesACleanOneCopiesAll)
{
    ScriptedDialogs dialogs;
    SetCtrlVal(slotPanel(5), SLOTP_NAME, "Tank"); // not committed: not copied yet
    dialogs.expectMessage();
    // The '.' in the name is forbidden. The field keeps what was typed, but the displays and
    // summaries keep their old names.
    Type(slotPanel(2), SLOTP_NAME, "Pump.1");
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    EXPECT_EQ(dialogs.shown()[0].text, kForbiddenWarning);
    EXPECT_EQ(TextOf(slotPanel(2), SLOTP_NAME), "Pump.1");
    EXPECT_EQ(TextOf(display(2), PAGEPC4_NAME), "Sensor 2");
    EXPECT_EQ(TextOf(summary(2), PAGEPC8_NAME), "Sensor 2");
    EXPECT_EQ(TextOf(display(5), PAGEPC4_NAME), "Sensor 5");

    // A clean commit copies every slot's name, including slot 5's "Tank", which was set earlier
    // without a commit. The untouched slots show their captions.
    Type(slotPanel(2), SLOTP_NAME, "Pump 1");
    EXPECT_EQ(dialogs.shown().size(), 1U);
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const std::string expected = slot == 2 ? "Pump 1" : slot == 5 ? "Tank" : SlotCaption(slot);
        EXPECT_EQ(TextOf(display(slot), PAGEPC4_NAME), expected) << slot;
        EXPECT_EQ(TextOf(summary(slot), PAGEPC8_NAME), expected) << slot;
    }
}

TEST_F(ConfigPanelsTest, connectionButtonNamesItsSlotByCaptionAndOpensTheSetUpPanel)
{
    ConfigRecord record = WithSensor(6, 1, 1);
    record.sensors[Index(6 - 1)].name = "Pump 1";
    Load(record);
    // The sensor configuration pop-up goes in first, so that removing the set-up pop-up leaves the
    // sensor configuration panel showing.
    InstallPopup(panels().sensorConfig);
    Click(slotPanel(6), SLOTP_CONNECTION);
    // The target names the slot by its caption, "Sensor 6", not by the name "Pump 1".
    EXPECT_EQ(TextOf(panels().connectionSetup, COMCONFP_TARGET), "Sensor 6");
    EXPECT_TRUE(PanelWidget(panels().connectionSetup)->isVisible());
    EXPECT_EQ(RemovePopup(0), 0);
    EXPECT_FALSE(PanelWidget(panels().connectionSetup)->isVisible());
    EXPECT_TRUE(PanelWidget(panels().sensorConfig)->isVisible());
}

// ------------------------------------------------------------ connection under test

TEST_F(ConfigPanelsTest, testProtocolShowsSerialOrTcpControlsOfTheSetUpPanel)
{
    const int panel = panels().connectionSetup;
    // The combo box takes the place of the IP address text field, as at start-up.
    ASSERT_EQ(Combo_NewComboBox(panel, COMCONFP_IPADDRESS), 0); // as at start-up
    QWidget* combo = ControlWidget(panel, COMCONFP_IPADDRESS);

    // Protocol 1 is TCP: the serial controls hide, while the combo box and the port number show.
    // The choice also goes into slot 0, the slot the set-up panel tests.
    SetCtrlVal(panel, COMCONFP_PROTOCOL, 1);
    ApplyTestProtocolRule();
    EXPECT_EQ(SlotOf(0).protocol, 1);
    EXPECT_FALSE(Visible(panel, COMCONFP_COMPORT));
    EXPECT_FALSE(Visible(panel, COMCONFP_BAUDRATE));
    EXPECT_FALSE(combo->isHidden());
    EXPECT_TRUE(Visible(panel, COMCONFP_PORTNUMBER));

    // An unknown protocol is taken into slot 0 but leaves the controls as they are.
    SetCtrlVal(panel, COMCONFP_PROTOCOL, 2);
    ApplyTestProtocolRule();
    EXPECT_EQ(SlotOf(0).protocol, 2);
    EXPECT_FALSE(Visible(panel, COMCONFP_COMPORT));
    EXPECT_FALSE(combo->isHidden());

    SetCtrlVal(panel, COMCONFP_PROTOCOL, 0);
    // The rules end with the test-protocol rule, so running all of them also brings back the
    // serial view.
    ApplyConfigurationRules(); // its last step
    EXPECT_EQ(SlotOf(0).protocol, 0);
    EXPECT_TRUE(Visible(panel, COMCONFP_COMPORT));
    EXPECT_TRUE(Visible(panel, COMCONFP_BAUDRATE));
    EXPECT_TRUE(combo->isHidden());
    EXPECT_FALSE(Visible(panel, COMCONFP_PORTNUMBER));
    for (QWidget* w : PanelWidget(panel)->findChildren<QWidget*>("COMCONFP_IPADDRESS_field"))
        EXPECT_TRUE(w->isHidden()); // the text field the combo box stands in for
}

// ------------------------------------------------------------ product parameters

TEST_F(ConfigPanelsTest, disablingAParameterDimsItsTextAndClearsItsFileNameCheckBox)
{
    // The automatic name mode is on, so the parameter-in-file check boxes are visible, and
    // parameter 4 is in the file name.
    ConfigRecord record = WithSaving(1, 0, 1);
    record.output.parameterInFile[Index(4 - 1)] = 1;
    Load(record);
    const int params = panels().productParameter;
    ASSERT_EQ(IntOf(output(), OUTPUTP_PARAMINFILE(4)), 1);
    ASSERT_EQ(TheRunRecord().parameterEnable[4], 1);

    // Disabling a parameter clears and dims its parameter-in-file check box. Enabling it again
    // undims the box but leaves it cleared for the operator to check again.
    Click(params, PRODPARAP_ENABLE(4));
    EXPECT_EQ(TheRunRecord().parameterEnable[4], 0);
    EXPECT_TRUE(Dimmed(params, PRODPARAP_TEXT(4)));
    EXPECT_EQ(IntOf(output(), OUTPUTP_PARAMINFILE(4)), 0);
    EXPECT_TRUE(Dimmed(output(), OUTPUTP_PARAMINFILE(4)));
    EXPECT_FALSE(Dimmed(params, PRODPARAP_TEXT(3)));

    Click(params, PRODPARAP_ENABLE(4));
    EXPECT_EQ(TheRunRecord().parameterEnable[4], 1);
    EXPECT_FALSE(Dimmed(params, PRODPARAP_TEXT(4)));
    EXPECT_FALSE(Dimmed(output(), OUTPUTP_PARAMINFILE(4)));
    EXPECT_EQ(IntOf(output(), OUTPUTP_PARAMINFILE(4)), 0) << "stays cleared";
}

TEST_F(ConfigPanelsTest, parameterTextWithAForbiddenCharacterIsWarnedOfAndKept)
{
    ScriptedDialogs dialogs;
    const int params = panels().productParameter;
    Load(WithSaving(1, 0, 1));
    // Each of the ten texts holds one forbidden character. Each commit shows the warning and keeps
    // the text as typed.
    for (const char* bad : {"a/b", "x\\y", "c:", "1.5", "*", "?", "\"q\"", "<", ">", "|"}) {
        dialogs.expectMessage();
        Type(params, PRODPARAP_TEXT(7), bad);
        EXPECT_EQ(TextOf(params, PRODPARAP_TEXT(7)), bad);
    }
    // The clean text shows no dialog, so the count stays at the ten warnings.
    Type(params, PRODPARAP_TEXT(7), "Batch 7-b");
    ASSERT_EQ(dialogs.shown().size(), 10U);
    EXPECT_EQ(dialogs.shown().back().title, "ATTENTION!");
    EXPECT_EQ(dialogs.shown().back().text, kForbiddenWarning);
}

// ------------------------------------------------------------ output file settings

TEST_F(ConfigPanelsTest, fileNameModeCheckBoxesBehaveAsAPair)
{
    // The pair always has exactly one box checked. Unchecking one checks the other, and the
    // parameter-in-file boxes show only in the automatic mode.
    Load(WithSaving(1, 0, 1));
    Click(output(), OUTPUTP_AUTOMATIC); // unchecked
    EXPECT_EQ(IntOf(output(), OUTPUTP_MANUAL), 1);
    EXPECT_EQ(ParamInFileVisibility(output()), kAllHidden);

    Click(output(), OUTPUTP_AUTOMATIC); // checked again
    EXPECT_EQ(IntOf(output(), OUTPUTP_MANUAL), 0);
    EXPECT_EQ(ParamInFileVisibility(output()), kAllShown);

    Click(output(), OUTPUTP_MANUAL); // checked
    EXPECT_EQ(IntOf(output(), OUTPUTP_AUTOMATIC), 0);
    EXPECT_EQ(ParamInFileVisibility(output()), kAllHidden);

    Click(output(), OUTPUTP_MANUAL); // unchecked
    EXPECT_EQ(IntOf(output(), OUTPUTP_AUTOMATIC), 1);
    EXPECT_EQ(ParamInFileVisibility(output()), kAllShown);

    // With saving off the parameter-in-file check boxes stay hidden.
    Load(WithSaving(0, 1, 0));
    Click(output(), OUTPUTP_MANUAL);
    EXPECT_EQ(IntOf(output(), OUTPUTP_AUTOMATIC), 1);
    EXPECT_EQ(ParamInFileVisibility(output()), kAllHidden);
}

TEST_F(ConfigPanelsTest, saveDataOffHidesEveryOutputSettingOnShowsThemByTheNameMode)
{
    // These are all the output controls that saveData shows or hides, including one data-save box
    // per data value.
    std::vector<int> settings = {OUTPUTP_SELDIR, OUTPUTP_DIRECTORY, OUTPUTP_EXTENSION,
                                 OUTPUTP_MANUAL, OUTPUTP_AUTOMATIC, OUTPUTP_DECORATION};
    for (int n = 1; n <= kDataValues; ++n)
        settings.push_back(OUTPUTP_DATASAVE(n));

    for (const int automatic : {0, 1}) {
        SCOPED_TRACE(automatic);
        // manual is always the opposite of automatic, so each run starts with exactly one name
        // mode.
        Load(WithSaving(1, 1 - automatic, automatic));
        ASSERT_EQ(TheRunRecord().saveData, 1);

        Click(output(), OUTPUTP_SAVEDATA); // off
        EXPECT_EQ(TheRunRecord().saveData, 0);
        for (int c : settings)
            EXPECT_FALSE(Visible(output(), c)) << c;
        EXPECT_EQ(ParamInFileVisibility(output()), kAllHidden);
        EXPECT_TRUE(Visible(output(), OUTPUTP_SAVEDATA));

        Click(output(), OUTPUTP_SAVEDATA); // on
        EXPECT_EQ(TheRunRecord().saveData, 1);
        for (int c : settings)
            EXPECT_TRUE(Visible(output(), c)) << c;
        EXPECT_EQ(ParamInFileVisibility(output()), automatic == 1 ? kAllShown : kAllHidden);
        EXPECT_EQ(IntOf(output(), OUTPUTP_AUTOMATIC), automatic);
        EXPECT_EQ(IntOf(output(), OUTPUTP_MANUAL), 1 - automatic);
    }
}

TEST_F(ConfigPanelsTest, loadedConfigurationEndsWithExactlyOneFileNameMode)
{
    struct Case {
        int manual;
        int automatic;
        int expectManual;
    };
    // Both modes set ends in automatic, and neither set ends in manual. Parameter 2 is disabled
    // while every in-file flag is set, so the rules must clear its box alone.
    for (const Case& c : {Case{1, 1, 0}, Case{0, 0, 1}, Case{1, 0, 1}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.manual << c.automatic);
        ConfigRecord record = WithSaving(1, c.manual, c.automatic);
        record.parameters[Index(2 - 1)].enable = 0;
        record.output.parameterInFile.fill(1);
        Load(record);
        EXPECT_EQ(IntOf(output(), OUTPUTP_MANUAL), c.expectManual);
        EXPECT_EQ(IntOf(output(), OUTPUTP_AUTOMATIC), 1 - c.expectManual);
        EXPECT_EQ(ParamInFileVisibility(output()), c.expectManual == 1 ? kAllHidden : kAllShown);
        // A disabled parameter is never in the file name.
        EXPECT_EQ(IntOf(output(), OUTPUTP_PARAMINFILE(2)), 0);
        EXPECT_EQ(IntOf(output(), OUTPUTP_PARAMINFILE(3)), 1);
    }
}

TEST_F(ConfigPanelsTest, directoryChooserSetsTheOutputDirectoryAndConfigurationPath)
{
    ScriptedDialogs dialogs;
    // The chooser opens at whatever the directory control currently holds.
    SetCtrlVal(output(), OUTPUTP_DIRECTORY, "/data/runs");

    // On cancel, both the directory control and the configuration path keep their values.
    dialogs.expectDirSelect(VAL_NO_DIRECTORY_SELECTED);
    Click(output(), OUTPUTP_SELDIR);
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(dialogs.shown()[0].title, "Select Directory");
    EXPECT_EQ(dialogs.shown()[0].startDirectory, "/data/runs");
    EXPECT_EQ(TextOf(output(), OUTPUTP_DIRECTORY), "/data/runs");
    EXPECT_EQ(ConfigurationPath(), "/somewhere/config.cfg");

    // A chosen directory goes into both the output directory control and the configuration path.
    dialogs.expectDirSelect(VAL_DIRECTORY_SELECTED, "/srv/line 4/output");
    Click(output(), OUTPUTP_SELDIR);
    EXPECT_EQ(TextOf(output(), OUTPUTP_DIRECTORY), "/srv/line 4/output");
    EXPECT_EQ(ConfigurationPath(), "/srv/line 4/output");

    // Each keeps what its capacity holds.
    const std::string deep = "/" + std::string(300, 'd');
    dialogs.expectDirSelect(VAL_DIRECTORY_SELECTED, deep);
    Click(output(), OUTPUTP_SELDIR);
    EXPECT_EQ(TextOf(output(), OUTPUTP_DIRECTORY), deep.substr(0, 255));
    EXPECT_EQ(ConfigurationPath(), deep.substr(0, 259));
}

// ------------------------------------------------------------ record mode

TEST_F(ConfigPanelsTest, recordModeShowsTheFieldsThatApply)
{
    const int panel = panels().recordMode;
    struct Case {
        int mode;
        bool interval;
        bool count;
    };
    // Mode 1 shows only the interval, mode 2 neither field and mode 0 both. The repeated mode 2
    // checks that hiding works after both fields were shown.
    for (const Case& c : {Case{1, true, false}, Case{2, false, false}, Case{0, true, true},
                          Case{2, false, false}}) {
        Pick(panel, RECCONFP_MODE, c.mode);
        EXPECT_EQ(Visible(panel, RECCONFP_INTERVAL), c.interval) << c.mode;
        EXPECT_EQ(Visible(panel, RECCONFP_COUNT), c.count) << c.mode;
    }
    // A mode outside the known ones (from a loaded file) leaves the fields as they were.
    SetCtrlVal(panel, RECCONFP_MODE, 3);
    ApplyConfigurationRules();
    EXPECT_FALSE(Visible(panel, RECCONFP_INTERVAL));
    EXPECT_FALSE(Visible(panel, RECCONFP_COUNT));
}

// ------------------------------------------------------------ closing the pop-ups

TEST_F(ConfigPanelsTest, closingAConfigurationPopUpRemindsThenRemovesIt)
{
    for (int panel : {panels().sensorConfig, panels().outputFile, panels().recordMode,
                      panels().productParameter}) {
        // The dialogs are scripted afresh for each pop-up, so each close is checked for its own
        // single message.
        ScriptedDialogs dialogs;
        ASSERT_EQ(InstallPopup(panel), 0);
        dialogs.expectMessage();
        PanelWidget(panel)->close();
        ASSERT_EQ(dialogs.shown().size(), 1U) << panel;
        EXPECT_EQ(dialogs.shown()[0].title, "INFO!");
        EXPECT_EQ(dialogs.shown()[0].text, kReminder);
        EXPECT_FALSE(PanelWidget(panel)->isVisible()) << panel;
        // The close has already removed the pop-up, so there is none left to remove.
        EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
    }
}

TEST_F(ConfigPanelsTest, closingTheProductParameterPanelClosesEveryOpenLink)
{
    ComPortsDir dir;
    // The simulator serves one serial and one TCP sensor. Slot 2 uses COM3, mapped to the
    // simulator's first pty, and slot 5 uses the simulator's second TCP port.
    SensorSim sim({"--serial", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    dir.map(3, sim.ptyPath(1));
    SetSerialSlot(2, 3);
    SetTcpSlot(5, sim.tcpPort(2));
    ASSERT_EQ(OpenSlot(2), 0);
    ASSERT_EQ(OpenSlot(5), 0);
    // A queue length of 0 or more shows that COM3 is open. After the close, it reports
    // kComPortNotOpen.
    ASSERT_GE(GetInQLen(Links().serial, 3), 0);
    ASSERT_EQ(SlotOf(5).connected, 1);

    ScriptedDialogs dialogs;
    ASSERT_EQ(InstallPopup(panels().productParameter), 0);
    dialogs.expectMessage();
    PanelWidget(panels().productParameter)->close();

    EXPECT_EQ(GetInQLen(Links().serial, 3), kComPortNotOpen);
    EXPECT_EQ(SlotOf(5).connected, 0);
    // The simulator side also sees the TCP link close.
    EXPECT_TRUE(sim.waitForLine("event 2 closed"));
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(dialogs.shown()[0].text, kReminder);
    EXPECT_FALSE(PanelWidget(panels().productParameter)->isVisible());
}

TEST_F(ConfigPanelsTest, callbacksActOnCommitOnly)
{
    Load(WithSensor(1, 1, 0));
    ScriptedDialogs dialogs; // any dialog fails the test
    // SetCtrlVal runs no callback, and these values would change the state if any callback acted
    // on the events below.
    SetCtrlVal(slotPanel(1), SLOTP_ENABLE, 0);
    SetCtrlVal(slotPanel(1), SLOTP_NAME, "a/b");
    // None of these events is a commit, so each callback must return without acting.
    for (int event : {EVENT_RIGHT_CLICK, EVENT_RIGHT_DOUBLE_CLICK, EVENT_CLOSE}) {
        CBF_CbEnableSensor(slotPanel(1), SLOTP_ENABLE, event, nullptr, 0, 0);
        CBF_StringInsNameSensors(slotPanel(1), SLOTP_NAME, event, nullptr, 0, 0);
        CBF_ButtonSelOutDir(output(), OUTPUTP_SELDIR, event, nullptr, 0, 0);
        CBF_ButtonSelComSens(slotPanel(1), SLOTP_CONNECTION, event, nullptr, 0, 0);
    }
    // The slot stays active even though its enable control shows 0, because no callback copied
    // that value.
    EXPECT_EQ(SlotOf(1).active, 1);
    EXPECT_TRUE(Visible(slotPanel(1), SLOTP_NAME));
    EXPECT_FALSE(PanelWidget(panels().connectionSetup)->isVisible());
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
