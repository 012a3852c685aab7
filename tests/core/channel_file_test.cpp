// Channels.cfg: the settings of the example file, their engineering values,
// the faults a damaged file is refused for (each naming its field), and a
// save that reads back as it was.
#include "core/channels/channel_file.h"
#include "core/ini/ini_store.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

// CRLF line endings, trailing ';' comments, lowercase keys in the second section and a quoted
// number are all accepted by the reader.
const char* const kExample =
    "[CHANNELS Pump]\r\n"
    "DATA1 Name = \"Pressure\"\r\n"
    "DATA1 Unit = \"bar\"\r\n"
    "DATA1 Gain = 0.01          ; engineering value = raw x Gain + Offset\r\n"
    "DATA1 Offset = 0\r\n"
    "DATA1 Decimals = 2\r\n"
    "DATA1 Low = 1.5            ; alarm below, in engineering units\r\n"
    "DATA1 High = 9.0           ; alarm above\r\n"
    "DATA1 Deadband = 0.1       ; the value must come back this far inside\r\n"
    "StaleAfter = 5             ; seconds without a reading\r\n"
    "\r\n"
    "[CHANNELS Tank 2]\r\n"
    "data16 unit = \"°C\" ; a comment after a quoted text\r\n"
    "DATA16 Offset = \"-273.15\"\r\n";

class ChannelFileTest : public ::testing::Test {
protected:
    // Writes the bytes to the file and parses them into the fixture's table; error holds the
    // message when the file is refused.
    ChannelFileStatus read(const std::string& bytes)
    {
        WriteFileBytes(path, bytes);
        return ReadChannelFile(path, table, error);
    }
    TemporaryDirectory dir;
    std::string path = dir.file("Channels.cfg");
    ChannelTable table;
    std::string error;
};

TEST_F(ChannelFileTest, readsTheExampleWithCommentsAndGivesEngineeringValues)
{
    ASSERT_EQ(read(kExample), ChannelFileStatus::Read) << error;
    // Looking up "pump" finds the "Pump" section, so sensor names match regardless of case.
    const ChannelSettings* pressure = table.channel("pump", 1); // names as INI sections
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(pressure->name, "Pressure");
    EXPECT_EQ(pressure->unit, "bar");
    EXPECT_DOUBLE_EQ(*pressure->gain, 0.01);
    EXPECT_DOUBLE_EQ(*pressure->low, 1.5);
    EXPECT_DOUBLE_EQ(*pressure->high, 9.0);
    EXPECT_DOUBLE_EQ(pressure->deadband, 0.1);
    EXPECT_DOUBLE_EQ(*table.sensor("Pump")->staleAfter, 5.0);
    // 952 x 0.01 + 0 = 9.52.
    EXPECT_DOUBLE_EQ(table.engineeringValue("Pump", 1, 952), 9.52);
    // -3 x 0.01 = -0.03, shown with the channel's 2 decimals and its unit.
    EXPECT_EQ(FormatEngineering(*pressure, table.engineeringValue("Pump", 1, -3)), "-0.03 bar");
    // 0.001 rounds to zero, and the minus sign of a negative zero is not shown.
    EXPECT_EQ(FormatEngineering(*pressure, 0.001), "0.00 bar"); // not "-0.00"

    const ChannelSettings* temperature = table.channel("Tank 2", 16);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->unit, "°C");
    EXPECT_FALSE(temperature->gain.has_value());
    // No Gain is set, so the raw value is kept and the quoted offset is added: 300 - 273.15 =
    // 26.85, compared with a tolerance for floating-point rounding.
    EXPECT_NEAR(table.engineeringValue("Tank 2", 16, 300), 26.85, 1e-9);
    EXPECT_EQ(temperature->shownDecimals(), 0);
    // A sensor or channel without settings keeps its raw value.
    EXPECT_DOUBLE_EQ(table.engineeringValue("Other", 1, 17), 17.0);
    EXPECT_DOUBLE_EQ(table.engineeringValue("Pump", 2, 17), 17.0);
    // Channel 2 of a known sensor exists without settings; with no name its label falls back to
    // "DATA 2".
    EXPECT_EQ(ChannelLabel(*table.channel("Pump", 2), 2), "DATA 2");
}

TEST_F(ChannelFileTest, aMissingFileIsNoFaultAndADamagedOneNamesItsField)
{
    // A missing file is its own status, separate from Damaged, and leaves error empty.
    EXPECT_EQ(ReadChannelFile(dir.file("none.cfg"), table, error), ChannelFileStatus::Missing);
    EXPECT_TRUE(error.empty());

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[CHANNELS Pump]\nDATA1 Gain = abc\n",
         "Channels.cfg: [CHANNELS Pump] DATA1 Gain: \"abc\" is not a number"},
        {"[CHANNELS Pump]\nDATA1 Gain = 1,5\n", "DATA1 Gain: \"1,5\" is not a number"},
        {"[CHANNELS Pump]\nDATA1 Low = nan\n", "DATA1 Low: \"nan\" is not a number"},
        {"[CHANNELS Pump]\nDATA2 High = 1e999\n", "DATA2 High: \"1e999\" is not a number"},
        {"[CHANNELS Pump]\nDATA1 Low = 9\nDATA1 High = 9\n", "DATA1 Low: must be below High (9)"},
        {"[CHANNELS Pump]\nDATA3 Gain = 0\n", "DATA3 Gain: must be a number other than 0"},
        {"[CHANNELS Pump]\nDATA1 Deadband = -0.1\n", "DATA1 Deadband: must be a number of 0"},
        {"[CHANNELS Pump]\nDATA1 Decimals = 2.5\n", "DATA1 Decimals: must be a whole number"},
        {"[CHANNELS Pump]\nDATA17 Name = \"x\"\n", "DATA17 Name: unknown setting"},
        {"[CHANNELS Pump]\nDATA1 Gian = 1\n", "DATA1 Gian: unknown setting"},
        {"[CHANNELS Pump]\nDATA1 Gain = 1\nDATA1 GAIN = 2\n", "DATA1 GAIN: given more than once"},
        {"[CHANNELS Pump]\nStaleAfter = 0\n", "StaleAfter: must be a number of seconds above 0"},
        {"[CHANNELS Pump]\nDATA1 Name = \"Pressure\" x\n", "DATA1 Name: the text has no closing"},
        {"[CHANELS Pump]\nDATA1 Gain = 1\n", "[CHANELS Pump]: not a channel section"},
        {"[CHANNELS Pump]\n[channels PUMP]\n", "[channels PUMP]: the sensor has a section already"},
        {"[CHANNELS Pump]\nDATA1 Name = \"01234567890123456789012345678901234567890\"\n",
         "DATA1 Name: longer than 40 characters"},
    };
    for (const Case& c : cases) {
        // Puts an entry into the table first, so the check below shows that a damaged read also
        // clears what was there before.
        table.edit("left over");
        EXPECT_EQ(read(c.text), ChannelFileStatus::Damaged) << c.text;
        // Matched as a substring because the full message starts with the file and section names,
        // as the first case shows.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n gave: " << error;
        EXPECT_TRUE(table.empty()) << c.text; // nothing of a damaged file is used
    }

    // One byte over kChannelsFileLimit is refused for its size alone, even though every byte is a
    // comment character.
    EXPECT_EQ(read(std::string(kChannelsFileLimit + 1, ';')), ChannelFileStatus::Damaged);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST_F(ChannelFileTest, aSaveIsWholeAndReadsBackAsItWas)
{
    ASSERT_EQ(read(kExample), ChannelFileStatus::Read) << error;
    ChannelTable saved = table;
    // Quotes inside a name and a very small gain check that text escaping and number formatting
    // survive the round trip.
    saved.edit("Pump").channels[4].name = "Flow \"main\"";
    saved.edit("Pump").channels[4].gain = 1e-7;
    saved.edit("Pump").channels[4].offset = -0.3;
    // A sensor with nothing set writes no section, so it is removed from the expected table before
    // comparing.
    saved.edit("Empty"); // nothing set: no section
    ASSERT_TRUE(WriteChannelFile(path, saved, error)) << error;
    // The write leaves no temporary file behind in the directory.
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"Channels.cfg"}); // no temporary left

    ChannelTable back;
    ASSERT_EQ(ReadChannelFile(path, back, error), ChannelFileStatus::Read) << error;
    saved.remove("Empty");
    EXPECT_EQ(back, saved);

    // A table with a fault is not written: the file stays as it was.
    ChannelTable faulty = saved;
    // Low 10 is not below High 9, so the whole write is refused; this message has no
    // "Channels.cfg:" prefix, unlike the read errors.
    faulty.edit("Pump").channels[0].low = 10.0;
    EXPECT_FALSE(WriteChannelFile(path, faulty, error));
    EXPECT_EQ(error, "[CHANNELS Pump] DATA1 Low: must be below High (9)");
    ASSERT_EQ(ReadChannelFile(path, back, error), ChannelFileStatus::Read) << error;
    EXPECT_EQ(back, saved);
}

} // namespace
