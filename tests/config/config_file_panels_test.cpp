// The configuration record in the configuration panels, and the configuration
// file loaded into and saved from them, on the real panel set.
#include "config/config_access.h"
#include "config/config_file.h"
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

#include "config_test_records.h"
#include "default_config_file.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"
#include "ui/window_session.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each test runs on the real panel set with the program directory pointed at a fresh temporary
// directory, so that startup-file lookups and saves land there.
class ConfigFilePanels : public PanelSetFixture {
protected:
    // The order matters. The base fixture builds the panels first, then the program directory is
    // set, and only then is the initial record written into the panels, so each test starts from
    // the same record.
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        SetProgramDirectory(dir_.path());
        SetInitialConfigRecord();
    }

    const TemporaryDirectory& dir() const { return dir_; }

private:
    TemporaryDirectory dir_;
};

std::string TextOf(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return text;
}

int ValueOf(int panel, int control)
{
    // The sentinel stays in place if GetCtrlVal writes nothing, so a failed read shows up as a
    // mismatch rather than as a plausible zero.
    int value = -12345;
    GetCtrlVal(panel, control, value);
    return value;
}

// The record's sensors are zero-based, while the link state's slots and the run record's names are
// indexed by the slot number 1..kSensorSlots, hence slot - 1 for the record only.
void ExpectCopiesOf(const ConfigRecord& record)
{
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const SensorSettings& s = record.sensors[static_cast<std::size_t>(slot - 1)];
        const SlotLink& link = Links().slot[static_cast<std::size_t>(slot)];
        EXPECT_EQ(link.active, s.enable) << slot;
        EXPECT_EQ(link.protocol, s.protocol) << slot;
        EXPECT_EQ(link.comPort, s.comPort) << slot;
        EXPECT_EQ(link.baudRateIndex, s.baudRateIndex) << slot;
        EXPECT_EQ(link.ipAddress, s.ipAddress) << slot;
        EXPECT_EQ(link.portNumber, 0) << slot << ": the port number is converted only when used";
        EXPECT_EQ(TheRunRecord().sensorName[static_cast<std::size_t>(slot)], s.name) << slot;
    }
}

TEST_F(ConfigFilePanels, initialRecordIsTheDefaultsWithTheHomeDirectory)
{
    ConfigRecord expected = DefaultConfigRecord();
    // The home directory is held in native separators, the form the panels keep it in after
    // SetInitialConfigRecord.
    expected.output.directory = QDir::toNativeSeparators(QDir::homePath()).toStdString();
    EXPECT_EQ(ReadConfigRecord(), expected);
}

TEST_F(ConfigFilePanels, everyFieldGoesIntoItsControlAndBack)
{
    const ConfigRecord record = UnusualRecord();
    WriteConfigRecord(record);
    // The full round trip through the controls must give back the very record written, field for
    // field.
    EXPECT_EQ(ReadConfigRecord(), record);
    // A few controls by name, to show the fields land where they belong.
    const PanelRegistry& p = panels();
    // The quote, the tab and the backslash in the name reach the control unchanged.
    EXPECT_EQ(TextOf(p.sensorSlot[3], SLOTP_NAME), "Pump \"3\"\t\\");
    // UnusualRecord sets comPort to 60000 + slot, so slot 2 gives 60002, a number above any listed
    // port, and the control still keeps it.
    EXPECT_EQ(ValueOf(p.sensorSlot[2], SLOTP_COMPORT), 60002);
    EXPECT_EQ(ValueOf(p.sensorSlot[2], SLOTP_BAUDRATE), 7);
    // The parameter texts are numbered from zero in UnusualRecord, so control 10 holds the text
    // ending in 9, and its UTF-8 bytes survive.
    EXPECT_EQ(TextOf(p.productParameter, PRODPARAP_TEXT(10)), "Parameter text \xC3\xA9 9");
    // dataSave is zero-based with only index 15 cleared, which lands on the one-based control 16
    // while control 15 stays set.
    EXPECT_EQ(ValueOf(p.outputFile, OUTPUTP_DATASAVE(16)), 0);
    EXPECT_EQ(ValueOf(p.outputFile, OUTPUTP_DATASAVE(15)), 1);
    // recordMode {2, 65535, 0} puts 65535 in the interval and 0 in the count.
    EXPECT_EQ(ValueOf(p.recordMode, RECCONFP_INTERVAL), 65535);
    EXPECT_EQ(ValueOf(p.recordMode, RECCONFP_COUNT), 0);
}

TEST_F(ConfigFilePanels, textsAreCutToTheirCapacities)
{
    ConfigRecord record = DefaultConfigRecord();
    // The 150-character name keeps its first 99 characters, and the four-character extension keeps
    // three.
    Slot(record, 1).name = std::string(150, 'n');
    record.output.extension = "data";
    WriteConfigRecord(record);
    const ConfigRecord shown = ReadConfigRecord();
    EXPECT_EQ(shown.sensors[0].name, std::string(99, 'n'));
    EXPECT_EQ(shown.output.extension, "dat");
}

TEST_F(ConfigFilePanels, saveRightAfterStartUpWritesTheInitialValues)
{
    // This replaces the home directory that SetInitialConfigRecord puts in, so the bytes saved do
    // not depend on the machine running the test.
    SetCtrlVal(panels().outputFile, OUTPUTP_DIRECTORY, "D:");
    ConfigurationPath() = dir().file("config.cfg");
    EXPECT_EQ(SaveConfigurationFile(), 1);
    EXPECT_EQ(ReadFileBytes(dir().file("config.cfg")), DefaultConfigurationFileText());
    // Saving also refreshes the run-time copies in the link state and the run record, not only the
    // file.
    ExpectCopiesOf(DefaultConfigRecord());
}

TEST_F(ConfigFilePanels, loadFillsThePanelsAndTheCopies)
{
    const ConfigRecord record = UnusualRecord();
    WriteConfigRecord(record);
    ConfigurationPath() = dir().file("unusual.cfg");
    // Save the record first, so the file holds every unusual value for the load below.
    ASSERT_EQ(SaveConfigurationFile(), 1);
    ExpectCopiesOf(record);

    // Panels, link state and run record are all reset, so the load must itself restore each of
    // them.
    SetInitialConfigRecord();
    ResetLinkState(Links());
    TheRunRecord() = RunRecord{};
    LoadConfigurationFile();
    EXPECT_EQ(ReadConfigRecord(), record);
    ExpectCopiesOf(record);
}

TEST_F(ConfigFilePanels, loadOfAPartialFileGivesDefaultsEverywhereElse)
{
    WriteConfigRecord(UnusualRecord());
    // The file holds one section and one key, with CRLF line ends. Fields missing from the file
    // fall back to their defaults instead of keeping the UnusualRecord values the panels held
    // before.
    WriteFileBytes(dir().file("partial.cfg"), "[Sensor 3]\r\nSensor Enable = 1\r\n");
    ConfigurationPath() = dir().file("partial.cfg");
    LoadConfigurationFile();
    ConfigRecord expected = DefaultConfigRecord();
    Slot(expected, 3).enable = 1;
    EXPECT_EQ(ReadConfigRecord(), expected);
    ExpectCopiesOf(expected);
}

TEST_F(ConfigFilePanels, failedSaveTellsTheOperatorAndKeepsTheOldFile)
{
    // The subdirectory does not exist, so the write cannot succeed.
    ConfigurationPath() = dir().file("missing/config.cfg");
    ScriptedDialogs dialogs;
    dialogs.expectMessage();
    EXPECT_EQ(SaveConfigurationFile(), 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    EXPECT_NE(dialogs.shown()[0].text.find(dir().file("missing/config.cfg")), std::string::npos);
    // No file is left behind, not even a temporary one.
    EXPECT_TRUE(dir().fileNames().empty());
}

TEST_F(ConfigFilePanels, startUpLoadsTheStartupFileOnlyWhenItExists)
{
    // With no StartupFile.cfg present, the path is still set to it, but the panels keep the
    // initial record.
    LoadStartupConfiguration();
    EXPECT_EQ(ConfigurationPath(), dir().file("StartupFile.cfg"));
    EXPECT_EQ(ReadConfigRecord().sensors[0].name, "Sensor 1");

    // Lower-case section and key names and bare LF line ends are still accepted, and the name
    // reaches both the panel and the run record.
    WriteFileBytes(dir().file("StartupFile.cfg"), "[sensor 1]\nsensorname = abc\n");
    LoadStartupConfiguration();
    EXPECT_EQ(TextOf(panels().sensorSlot[1], SLOTP_NAME), "abc");
    EXPECT_EQ(TheRunRecord().sensorName[1], "abc");
}

} // namespace
