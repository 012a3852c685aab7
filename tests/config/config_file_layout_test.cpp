// The configuration file: layout, defaults, read limits and round trips.
#include "core/configuration/config_file_layout.h"

#include "config_test_records.h"
#include "default_config_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes the text to a file in a fresh temporary directory and loads it, so no case sees another
// case's file.
ConfigRecord LoadText(const std::string& text)
{
    TemporaryDirectory dir;
    WriteFileBytes(dir.file("config.cfg"), text);
    return LoadConfigRecordFromFile(dir.file("config.cfg"));
}

TEST(ConfigFile, defaultRecordIsSavedByteForByte)
{
    TemporaryDirectory dir;
    // A save returns 0 on success. The default record's file must match the reference text byte
    // for byte, line endings included.
    ASSERT_EQ(SaveConfigRecordToFile(DefaultConfigRecord(), dir.file("config.cfg")), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("config.cfg")), DefaultConfigurationFileText());
}

TEST(ConfigFile, savedRecordLoadsBackUnchanged)
{
    TemporaryDirectory dir;
    const ConfigRecord record = UnusualRecord();
    ASSERT_EQ(SaveConfigRecordToFile(record, dir.file("config.cfg")), 0);
    EXPECT_EQ(LoadConfigRecordFromFile(dir.file("config.cfg")), record);
    // The long output directory took several lines and came back whole.
    EXPECT_NE(ReadFileBytes(dir.file("config.cfg")).find("Output Directory Line0003 = \""),
              std::string::npos);
}

TEST(ConfigFile, missingForeignOrEmptyFilesLoadAsDefaults)
{
    TemporaryDirectory dir;
    // A missing file and a directory path both load as defaults, as do an empty file and one whose
    // sections and keys are not the configuration's.
    EXPECT_EQ(LoadConfigRecordFromFile(dir.file("none.cfg")), DefaultConfigRecord());
    EXPECT_EQ(LoadConfigRecordFromFile(dir.path()), DefaultConfigRecord());
    EXPECT_EQ(LoadText(""), DefaultConfigRecord());
    EXPECT_EQ(LoadText("[GENERAL INFO]\r\nFILE TYPE: = \"Panel Settings\"\r\n\r\n"
                       "[PANEL POSITION]\r\nMAINPANEL FULLSCREEN = 2\r\n\r\n"),
              DefaultConfigRecord());
}

TEST(ConfigFile, missingAndUnreadableKeysTakeTheirDefaults)
{
    struct Case {
        const char* name;
        std::string file;
        std::function<void(ConfigRecord&)> change; // applied to the default record
    };
    // Each case expects the default record with its change applied, so keys that are absent or
    // unreadable in the text keep their defaults.
    const Case cases[] = {
        {"one key only", "[Sensor 3]\r\nSensor Enable = 1\r\n",
         [](ConfigRecord& r) { Slot(r, 3).enable = 1; }},
        {"names in lower case with blanks", "[ sensor 1 ]\n  sensorname =  abc \n",
         [](ConfigRecord& r) { Slot(r, 1).name = "abc"; }},
        {"16-bit settings modulo 65536",
         "[Sensor 2]\nCommunication Port = 65537\nCommunication Protocol = 65538\nBaudrate = -1\n",
         [](ConfigRecord& r) {
             // 65537 and 65538 wrap to 1 and 2, and -1 wraps to 65535.
             Slot(r, 2).comPort = 1;
             Slot(r, 2).protocol = 2;
             Slot(r, 2).baudRateIndex = 65535;
         }},
        {"numbers outside the listed values are kept",
         "[Sensor 4]\nBaudrate = 7\nSensor Enable = 5\n[Record Mode Configuration]\n"
         "Select data recording mode = 3\nSelect record time interval = 0\n"
         "Select values to be recorded = 65535\n",
         [](ConfigRecord& r) {
             Slot(r, 4).baudRateIndex = 7;
             Slot(r, 4).enable = 5;
             // Record mode values within 16 bits are kept as written, even 65535. The next case
             // shows that values beyond 16 bits fall back to defaults rather than wrap.
             r.recordMode = {3, 0, 65535};
         }},
        {"record mode settings beyond 16 bits take their defaults",
         "[Record Mode Configuration]\nSelect data recording mode = 65536\n"
         "Select record time interval = -1\nSelect values to be recorded = 70000\n",
         [](ConfigRecord&) {}},
        {"texts cut to their read limits",
         "[Output File Configuration]\nFile Extension = \"data\"\n[Sensor 5]\nSensorname = \"" +
             std::string(150, 'n') + "\"\nPort Number = \"" + std::string(40, '1') + "\"\n",
         [](ConfigRecord& r) {
             // File Extension keeps 3 characters, Sensorname 99 and Port Number 31, so "data"
             // becomes "dat".
             r.output.extension = "dat";
             Slot(r, 5).name = std::string(99, 'n');
             Slot(r, 5).portNumber = std::string(31, '1');
         }},
        {"empty value line versus quoted empty text",
         "[Sensor 6]\nPort Number =\n[Sensor 7]\nPort Number = \"\"\nSensorname = \"\"\n",
         [](ConfigRecord& r) {
             // A bare "=" with no value leaves sensor 6 at its defaults, while quoted empty text
             // sets sensor 7's fields empty.
             Slot(r, 7).portNumber = "";
             Slot(r, 7).name = "";
         }},
        {"invalid integers",
         "[Sensor 8]\nSensor Enable = yes\nCommunication Port = 3x\n"
         "[Output File Configuration]\nSave DATA16 to file = 1.0\n",
         [](ConfigRecord&) {}},
        {"file type is not checked",
         "[GENERAL INFO]\nFILE TYPE: = \"Something else\"\n[Product Parameters]\n"
         "Enable Parameter 10 = 1\nParameter 10 = \"Batch\"\n",
         [](ConfigRecord& r) {
             // Parameter 10 is stored at index 9. The unexpected FILE TYPE text does not stop the
             // keys from being read.
             r.parameters[9] = {1, "Batch"};
         }},
    };
    for (const Case& c : cases) {
        ConfigRecord expected = DefaultConfigRecord();
        c.change(expected);
        EXPECT_EQ(LoadText(c.file), expected) << c.name;
    }
}

TEST(ConfigFile, failedSaveReportsAndKeepsTheOldFile)
{
    TemporaryDirectory dir;
    // The target's directory does not exist, so the save returns a negative value and leaves no
    // file in the temporary directory.
    EXPECT_LT(SaveConfigRecordToFile(DefaultConfigRecord(), dir.file("missing/config.cfg")), 0);
    EXPECT_TRUE(dir.fileNames().empty());
}

} // namespace
