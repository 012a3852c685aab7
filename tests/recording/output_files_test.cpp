// Naming and creating the output data files of a run, on the real panels with
// scripted dialog answers, in temporary directories.
#include "config/config_file.h"
#include "core/output/run_record.h"
#include "link/link_state.h"
#include "recording/output_files.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kSep(1, QDir::separator().toLatin1());

// The header of a run without parameters or saved values.
std::string PlainHeader(const std::string& sensorName)
{
    return "\tData Monitoring Results \r\n\r\nSensor:\t" + sensorName + "\r\n\r\nDATE\tTIME\t\r\n";
}

// Each test starts from an empty run record with saving on and automatic naming into its own fresh
// temporary directory; the configuration path is put back afterwards so later tests do not inherit
// the base a test left there.
class OutputFilesTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        // The base fixture must come first, since every SetCtrlVal below writes to panels that it
        // sets up.
        PanelSetFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // BuildOutputFilePaths writes the chosen base into ConfigurationPath(), as several tests
        // check, so its value is kept here and restored in TearDown.
        savedConfigurationPath_ = ConfigurationPath();
        ResetRun();
        // Set after ResetRun, because ResetRun replaces the whole record and with it saveData.
        TheRunRecord().saveData = 1;
        SetOutputPanel(dir(), /*manual=*/0);
    }
    void TearDown() override
    {
        // Clearing the run and every slot's active flag before the base teardown keeps a slot
        // activated here from still being active in the next test.
        ResetRun();
        ConfigurationPath() = savedConfigurationPath_;
        PanelSetFixture::TearDown();
    }

    // Replaces every field of the run record with its default (paths, sensor names, parameter
    // values, saveData) and marks every slot link inactive.
    static void ResetRun()
    {
        TheRunRecord() = RunRecord{};
        for (SlotLink& link : Links().slot)
            link.active = 0;
    }

    // Native separators, so that expected paths compare byte for byte with the paths built from
    // the directory text put on the panel.
    std::string dir() const { return QDir::toNativeSeparators(dir_.path()).toStdString(); }
    // For example, in("run") gives the directory, one separator, then "run".
    std::string in(const std::string& name) const { return dir() + kSep + name; }
    // Used to show that a call created no file at all.
    bool dirIsEmpty() const { return QDir(dir_.path()).isEmpty(); }

    // Manual and automatic are always set opposite. With manual 1, BuildOutputFilePaths asks for a
    // file through the file dialog; with 0, it builds the base from the directory and the
    // parameters without asking.
    static void SetOutputPanel(const std::string& directory, int manual)
    {
        const int panel = Panels().outputFile;
        SetCtrlVal(panel, OUTPUTP_DIRECTORY, directory);
        SetCtrlVal(panel, OUTPUTP_EXTENSION, "dat");
        SetCtrlVal(panel, OUTPUTP_MANUAL, manual);
        SetCtrlVal(panel, OUTPUTP_AUTOMATIC, manual == 1 ? 0 : 1);
    }
    // Parameter-in-file flags on the panel and the run's parameter values;
    // parameters not listed are off and empty.
    static void SetParametersInFile(const std::vector<std::pair<int, std::string>>& selected)
    {
        // All ten flags and values are cleared first, so parameters from one case do not carry
        // over into the next case of the same test.
        for (int n = 1; n <= 10; ++n) {
            SetCtrlVal(Panels().outputFile, OUTPUTP_PARAMINFILE(n), 0);
            TheRunRecord().parameterValue[static_cast<std::size_t>(n)].clear();
        }
        // The parameter number indexes both the panel's flag control and parameterValue, counting
        // from 1.
        for (const auto& [n, value] : selected) {
            SetCtrlVal(Panels().outputFile, OUTPUTP_PARAMINFILE(n), 1);
            TheRunRecord().parameterValue[static_cast<std::size_t>(n)] = value;
        }
    }
    // The name goes on the slot's display panel; BuildOutputFilePaths copies it into sensorName
    // only for active slots, as slotLeftOutKeepsItsPathAndGetsNoFile shows.
    static void Activate(int slot, const std::string& name)
    {
        SlotOf(slot).active = 1;
        SetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_NAME, name);
    }
    // Returns a reference into the run record, so each call reads the path as it stands at that
    // moment.
    static const std::string& PathOf(int slot)
    {
        return TheRunRecord().outputFilePath[static_cast<std::size_t>(slot)];
    }

    QTemporaryDir dir_;
    std::string savedConfigurationPath_;
};

TEST_F(OutputFilesTest, savingOffMarksEveryPathAndCreatesNothing)
{
    // No answers are scripted, so an empty shown() proves that no dialog was opened.
    ScriptedDialogs dialogs;
    TheRunRecord().saveData = 0;
    Activate(1, "Sensor 1");
    TheRunRecord().sensorName[1] = "kept";

    EXPECT_EQ(BuildOutputFilePaths(), 1);
    // All eight slots get the text, not only the active one.
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(PathOf(s), "Data saving is disabled") << "slot " << s;
    EXPECT_EQ(TheRunRecord().sensorName[1], "kept");
    EXPECT_EQ(CreateOutputFiles(), 1);
    EXPECT_TRUE(dirIsEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(OutputFilesTest, cancelledFileDialogTouchesNothing)
{
    SetOutputPanel(dir(), /*manual=*/1);
    Activate(1, "Sensor 1");
    // A file already exists under the name a run would use, to show that a cancel neither replaces
    // it nor asks about it.
    WriteFileBytes(in("run_Sensor 1.dat"), "old");
    // A marker value: after a cancel, the configuration path must still read "before".
    ConfigurationPath() = "before";

    ScriptedDialogs dialogs;
    dialogs.expectFileSelect(VAL_NO_FILE_SELECTED);
    EXPECT_EQ(BuildOutputFilePaths(), 0);

    ASSERT_EQ(dialogs.shown().size(), 1u);
    const FileSelectRequest& request = dialogs.shown()[0].fileRequest;
    EXPECT_EQ(request.title, "OUTPUT FILE NAME");
    EXPECT_EQ(request.buttonLabel, "OK");
    EXPECT_EQ(request.defaultDirectory, ProgramDirectory());
    EXPECT_EQ(request.defaultFileSpec, "");
    EXPECT_EQ(request.fileTypeList, "");
    EXPECT_TRUE(request.allowCancel);
    EXPECT_EQ(ConfigurationPath(), "before");
    EXPECT_EQ(PathOf(1), "");
    EXPECT_EQ(ReadFileBytes(in("run_Sensor 1.dat")), "old");
}

// The chosen file is only a base: cut at the first full stop of its name,
// then underscore, sensor name, extension.
TEST_F(OutputFilesTest, manualChoiceGivesTheBase)
{
    struct Case {
        std::string chosen; // relative to the temporary directory
        std::string base;
        std::string file;
    };
    const Case cases[] = {
        {"run_Sensor 1.dat", "run_Sensor 1", "run_Sensor 1_Sensor 1.dat"},
        {"data.set" + kSep + "x", "data.set" + kSep + "x", "data.set" + kSep + "x_Sensor 1.dat"},
        {"data.set" + kSep + "x.y.txt", "data.set" + kSep + "x",
         "data.set" + kSep + "x_Sensor 1.dat"},
        {"new_", "new_", "new_Sensor 1.dat"},
    };
    // The directory's name holds a full stop, so the cases show that only the full stop in the
    // file's own name cuts the base. For "data.set/x.y.txt" the base is "data.set/x", not "data".
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("data.set")));
    SetOutputPanel(dir(), /*manual=*/1);
    Activate(1, "Sensor 1");
    // The chosen file in the first case is only a base. Its contents stay "old", because the new
    // file is "run_Sensor 1_Sensor 1.dat".
    WriteFileBytes(in("run_Sensor 1.dat"), "old");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScriptedDialogs dialogs;
        dialogs.expectFileSelect(VAL_EXISTING_FILE_SELECTED, in(c.chosen));
        ASSERT_EQ(BuildOutputFilePaths(), 1);
        EXPECT_EQ(ConfigurationPath(), in(c.base));
        EXPECT_EQ(PathOf(1), in(c.file));
        EXPECT_EQ(TheRunRecord().sensorName[1], "Sensor 1");
        ASSERT_EQ(CreateOutputFiles(), 1);
        EXPECT_EQ(ReadFileBytes(in(c.file)), PlainHeader("Sensor 1"));
        EXPECT_EQ(ReadFileBytes(in("run_Sensor 1.dat")), "old");
        // Cases two and three produce the same file; removing each case's file keeps the next case
        // from meeting an existing file and getting a replace question that no answer was scripted
        // for.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(in(c.file))));
    }
}

TEST_F(OutputFilesTest, automaticBaseFromDirectoryAndParameters)
{
    struct Case {
        const char* name;
        std::string directory;
        std::vector<std::pair<int, std::string>> parameters;
        std::string base;
    };
    const std::string d = dir();
    const Case cases[] = {
        {"no parameter", d, {}, d + kSep},
        {"directory ending with a separator", d + kSep, {}, d + kSep},
        {"empty directory", "", {}, kSep},
        {"parameters in ascending order",
         d,
         {{10, "Z"}, {2, "A7"}, {5, "K9"}},
         d + kSep + "A7_K9_Z_"},
        {"selected parameter with an empty value", d, {{3, ""}, {4, "B"}}, d + kSep + "B_"},
    };
    Activate(1, "Sensor 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOutputPanel(c.directory, /*manual=*/0);
        SetParametersInFile(c.parameters);
        // Parameter 6 gets a value while its flag stays off, showing that unselected values never
        // reach the base.
        TheRunRecord().parameterValue[6] = "unselected";
        ScriptedDialogs dialogs;
        ASSERT_EQ(BuildOutputFilePaths(), 1);
        EXPECT_EQ(ConfigurationPath(), c.base);
        // The "_" before the sensor name is added only when the base does not already end with
        // one: "A7_K9_Z_" gives "A7_K9_Z_Sensor 1.dat", while a base ending with the separator
        // gives "_Sensor 1.dat".
        const std::string underscore = c.base.back() == '_' ? "" : "_";
        EXPECT_EQ(PathOf(1), c.base + underscore + "Sensor 1.dat");
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

TEST_F(OutputFilesTest, existingFilesAreListedInOneQuestion)
{
    Activate(1, "Sensor 1");
    Activate(3, "Sensor 3");
    // With no parameters the automatic base is the directory plus a separator, so each file name
    // starts with "_".
    const std::string first = in("_Sensor 1.dat");
    const std::string third = in("_Sensor 3.dat");
    const std::string question = "Attention! The following file(s) already exist(s):\r\n" + first +
                                 "\r\n" + third + "\r\n" + "\r\n" +
                                 "Do you want to delete the existing file(s) and run the data "
                                 "recording?";
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        // Both files are rewritten on every pass, so the "Yes" pass starts from "old" files.
        WriteFileBytes(first, "old");
        WriteFileBytes(third, "old");
        ScriptedDialogs dialogs;
        dialogs.expectConfirm(replace);
        const int built = BuildOutputFilePaths();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
        EXPECT_EQ(dialogs.shown()[0].text, question);
        if (!replace) {
            EXPECT_EQ(built, 0);
            EXPECT_EQ(ReadFileBytes(first), "old");
            EXPECT_EQ(ReadFileBytes(third), "old");
            continue;
        }
        EXPECT_EQ(built, 1);
        ASSERT_EQ(CreateOutputFiles(), 1);
        EXPECT_EQ(ReadFileBytes(first), PlainHeader("Sensor 1"));
        EXPECT_EQ(ReadFileBytes(third), PlainHeader("Sensor 3"));
    }
}

TEST_F(OutputFilesTest, slotLeftOutKeepsItsPathAndGetsNoFile)
{
    Activate(1, "Sensor 1");
    SetCtrlVal(Panels().sensorDisplay[2], PAGEPC4_NAME, "Sensor 2"); // enabled, left out
    TheRunRecord().sensorName[2] = "previous name";
    TheRunRecord().outputFilePath[2] = "previous path";
    WriteFileBytes(in("_Sensor 2.dat"), "old");

    ScriptedDialogs dialogs; // no question: slot 2's file is not looked at
    ASSERT_EQ(BuildOutputFilePaths(), 1);
    EXPECT_EQ(TheRunRecord().sensorName[2], "previous name");
    EXPECT_EQ(PathOf(2), "previous path");
    ASSERT_EQ(CreateOutputFiles(), 1);
    EXPECT_EQ(ReadFileBytes(in("_Sensor 1.dat")), PlainHeader("Sensor 1"));
    EXPECT_EQ(ReadFileBytes(in("_Sensor 2.dat")), "old");
    // The relative "previous path" would land in the current directory; no file must appear there.
    EXPECT_FALSE(QFile::exists(QStringLiteral("previous path")));
}

TEST_F(OutputFilesTest, noActiveSlot)
{
    {
        ScriptedDialogs dialogs; // automatic names: nothing asked
        EXPECT_EQ(BuildOutputFilePaths(), 1);
        EXPECT_EQ(CreateOutputFiles(), 1);
        EXPECT_TRUE(dialogs.shown().empty());
    }
    {
        SetOutputPanel(dir(), /*manual=*/1);
        ScriptedDialogs dialogs; // manual names: the file dialog is still shown
        dialogs.expectFileSelect(VAL_NEW_FILE_SELECTED, in("run"));
        EXPECT_EQ(BuildOutputFilePaths(), 1);
        EXPECT_EQ(ConfigurationPath(), in("run"));
        EXPECT_EQ(CreateOutputFiles(), 1);
    }
    EXPECT_TRUE(dirIsEmpty());
}

// A path of 259 bytes is used; one byte more refuses the run before any path
// is taken, any file is looked at or any file is written.
TEST_F(OutputFilesTest, pathLongerThan259BytesRefusesTheRun)
{
    const std::string tail = kSep + "_S1.dat";
    // The target length is 259 bytes = directory + separator + fill + tail. With a single-byte
    // separator the tail is 8 bytes, so a 20-byte directory gives fill = 259 - 8 - 20 - 1 = 230.
    const std::size_t fill = 259 - tail.size() - dir().size() - kSep.size();
    const std::string longDir = in(std::string(fill, 'a'));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(longDir)));
    ASSERT_EQ((longDir + tail).size(), 259u);
    SetOutputPanel(longDir, /*manual=*/0);

    Activate(1, "S1");
    {
        ScriptedDialogs dialogs;
        ASSERT_EQ(BuildOutputFilePaths(), 1);
        EXPECT_EQ(PathOf(1), longDir + tail);
        ASSERT_EQ(CreateOutputFiles(), 1);
        EXPECT_EQ(ReadFileBytes(longDir + tail), PlainHeader("S1"));
    }

    // Slot 1's file now exists, yet no replace question may be asked for it, because the refusal
    // comes first.
    WriteFileBytes(longDir + tail, "old");
    // A marker showing that slot 1's path, though it comes before the long one, is not rewritten.
    TheRunRecord().outputFilePath[1] = "previous";
    // "_S22.dat" is one byte longer than "_S1.dat", giving a path of 260 bytes.
    Activate(2, "S22");
    const std::string tooLong = longDir + kSep + "_S22.dat";
    ScriptedDialogs dialogs;
    dialogs.expectMessage();
    EXPECT_EQ(BuildOutputFilePaths(), kOutputPathTooLong);
    ASSERT_EQ(dialogs.shown().size(), 1u); // the refusal, no replace question
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    EXPECT_EQ(dialogs.shown()[0].text, OutputPathTooLongText(tooLong));
    EXPECT_NE(dialogs.shown()[0].text.find(tooLong), std::string::npos);
    EXPECT_EQ(PathOf(1), "previous");
    EXPECT_EQ(PathOf(2), "");
    EXPECT_EQ(ReadFileBytes(longDir + tail), "old");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(tooLong)));
}

TEST_F(OutputFilesTest, fileThatCannotBeCreatedStopsTheRest)
{
    const std::string one = in("one.dat");
    const std::string two = in("missing" + kSep + "two.dat");
    const std::string three = in("three.dat");
    // Slot 1's old contents show that its file is emptied and rewritten before slot 2's failure.
    // Slot 2's directory does not exist, and slot 3 is never tried.
    WriteFileBytes(one, "old");
    RunRecord& run = TheRunRecord();
    for (int s = 1; s <= 3; ++s) {
        SlotOf(s).active = 1;
        run.sensorName[static_cast<std::size_t>(s)] = "Sensor " + std::to_string(s);
    }
    run.outputFilePath[1] = one;
    run.outputFilePath[2] = two;
    run.outputFilePath[3] = three;

    EXPECT_EQ(CreateOutputFiles(), 0);
    EXPECT_EQ(ReadFileBytes(one), PlainHeader("Sensor 1"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(two)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(three)));
}

// Two sensors whose paths come out the same (same name, same base) would mix
// their rows under one "Sensor:" line: the run is refused with a message
// naming both sensors and the file, before any file or path is touched. Paths
// that differ only as written ("./") count as the same file.
TEST_F(OutputFilesTest, twoSensorsWithOneOutputFileRefuseTheRun)
{
    const struct {
        const char* name;
        std::string directory;
    } cases[] = {{"same directory", dir()}, {"directory written another way", dir() + kSep + "."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        TheRunRecord().saveData = 1;
        TheRunRecord().outputFilePath[2] = "previous";
        SetOutputPanel(c.directory, /*manual=*/0);
        Activate(2, "Pump");
        Activate(3, "Valve");
        // Slots 2 and 5 share a name, with a differently named slot between them; the message
        // names the pair by slot number in ascending order.
        Activate(5, "Pump");
        const std::string shared = c.directory + kSep + "_Pump.dat";
        // An existing file with the shared name would otherwise bring a replace question. Only the
        // refusal must be shown.
        WriteFileBytes(in("_Pump.dat"), "old");

        ScriptedDialogs dialogs;
        dialogs.expectMessage();
        EXPECT_EQ(BuildOutputFilePaths(), kOutputPathShared);
        ASSERT_EQ(dialogs.shown().size(), 1u); // the refusal, no replace question
        EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
        EXPECT_EQ(dialogs.shown()[0].text, SharedOutputPathText(2, "Pump", 5, "Pump", shared));
        EXPECT_EQ(dialogs.shown()[0].text,
                  "Sensor 2 (Pump) and sensor 5 (Pump) would write into the same output file:\n" +
                      shared + "\nPlease give each sensor a name of its own.");
        EXPECT_EQ(PathOf(2), "previous");
        EXPECT_EQ(PathOf(5), "");
        EXPECT_EQ(ReadFileBytes(in("_Pump.dat")), "old");
        // The one file written before the call is still the only file in the directory.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
    }

    // Names that differ only in letter case are two files on Linux.
    ResetRun();
    TheRunRecord().saveData = 1;
    SetOutputPanel(dir(), /*manual=*/0);
    // The file is removed so that slot 1's "_Pump.dat" does not bring a replace question that no
    // answer was scripted for.
    QFile::remove(QString::fromStdString(in("_Pump.dat")));
    Activate(1, "Pump");
    Activate(2, "pump");
    ScriptedDialogs dialogs;
    EXPECT_EQ(BuildOutputFilePaths(), 1);
}

// A disk that is already full when the run starts: the header does not fit,
// the start fails (the run control then says "Can not create Output File.")
// and the file is left empty rather than with a part of its header.
TEST_F(OutputFilesTest, headerThatDoesNotFitFailsTheCreation)
{
    const TemporaryMount mount(TemporaryMount::Kind::Tmpfs, QStringLiteral("16k"));
    SKIP_UNLESS_MOUNTED(mount);
    // With the mount already full, the file can be created but its header cannot be written.
    mount.fill();
    const std::string file = mount.dir().file("full.dat");
    SlotOf(1).active = 1;
    TheRunRecord().sensorName[1] = "Sensor 1";
    TheRunRecord().outputFilePath[1] = file;

    EXPECT_EQ(CreateOutputFiles(), 0);
    // The file exists but is empty, not holding part of its header.
    EXPECT_EQ(ReadFileBytes(file), "");
}

} // namespace
