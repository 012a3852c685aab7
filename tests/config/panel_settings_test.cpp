// The panel settings file: window geometry and IP address history restored at
// start-up and saved at close, on the real panel set.
#include "app/panel_settings.h"

#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/panel_geometry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include "support/panel_set_fixture.h"
#include "support/test_files.h"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

// operator== compares all five fields, so a restored geometry must match the expected one exactly.
struct Geometry {
    int zoom, left, top, width, height;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << "zoom " << g.zoom << " at " << g.left << "," << g.top << " size " << g.width
               << "x" << g.height;
}

class PanelSettings : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        // Points the settings code at the temporary directory, so PanelSettings.cfg is read from
        // and written to settingsFile().
        SetProgramDirectory(dir_.path());
    }
    void TearDown() override
    {
        // Discards the combo only when startWith ran SetUpPanelSettings in this test.
        if (comboMade_)
            DiscardPanelSettingsCombo();
        PanelSetFixture::TearDown();
    }

    // The start-up step, with the given panel settings file (none when empty).
    void startWith(const std::string& fileText)
    {
        // Empty text means no file: nothing is written, so the start-up step finds no settings
        // file.
        if (!fileText.empty())
            WriteFileBytes(settingsFile(), fileText);
        SetUpPanelSettings();
        comboMade_ = true;
    }

    std::string settingsFile() const { return dir_.file("PanelSettings.cfg"); }
    const TemporaryDirectory& dir() const { return dir_; }

    static Geometry geometry()
    {
        Geometry g{};
        const int main = Panels().mainPanel;
        GetPanelAttribute(main, ATTR_WINDOW_ZOOM, g.zoom);
        GetPanelAttribute(main, ATTR_LEFT, g.left);
        GetPanelAttribute(main, ATTR_TOP, g.top);
        GetPanelAttribute(main, ATTR_WIDTH, g.width);
        GetPanelAttribute(main, ATTR_HEIGHT, g.height);
        return g;
    }
    // Returns the combo items in list order, by item count and then index, so the tests compare
    // the order as well as the content.
    static std::vector<std::string> history()
    {
        const int panel = Panels().connectionSetup;
        int count = 0;
        Combo_GetComboAttribute(panel, COMCONFP_IPADDRESS, COMBO_ATTR_ITEM_COUNT, count);
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i) {
            std::string text;
            Combo_GetValueFromIndex(panel, COMCONFP_IPADDRESS, i, text);
            items.push_back(text);
        }
        return items;
    }
    static std::string addressField()
    {
        std::string text;
        GetCtrlVal(Panels().connectionSetup, COMCONFP_IPADDRESS, text);
        return text;
    }

private:
    TemporaryDirectory dir_;
    bool comboMade_ = false;
};

const char* const kHeader = "[GENERAL INFO]\r\nFILE TYPE: = \"Panel Settings\"\r\n"
                            "SCOPE VERSION: = \"Quarvel V5.0\"\r\n\r\n";

// LIST ITEMS gives the count to load, and present says which "IP ADDR n" lines exist, each holding
// 10.0.0.n. This lets the count and the lines disagree, for example Addresses(3, {1, 3}) has no
// entry 2.
std::string Addresses(int listItems, const std::vector<int>& present)
{
    std::string text = "[IP ADDRESSES]\r\nLIST ITEMS = " + std::to_string(listItems) + "\r\n";
    for (const int n : present)
        text += "IP ADDR " + std::to_string(n) + " = \"10.0.0." + std::to_string(n) + "\"\r\n";
    return text + "\r\n";
}

// With no file, the main panel keeps its 790x548 size, the history stays empty and the typed
// address stays in the field.
TEST_F(PanelSettings, withoutAFileNothingChanges)
{
    SetCtrlVal(panels().connectionSetup, COMCONFP_IPADDRESS, "typed");
    const Geometry before = geometry();
    startWith("");
    EXPECT_EQ(geometry(), before);
    EXPECT_EQ(before.width, 790);
    EXPECT_EQ(before.height, 548);
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(addressField(), "typed");
}

TEST_F(PanelSettings, closingMaximisedStartsMaximised)
{
    startWith("");
    SetPanelAttribute(panels().mainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
    SavePanelSettings();
    const std::string saved = ReadFileBytes(settingsFile());
    // A maximised main panel is saved as FULLSCREEN = 2.
    EXPECT_NE(saved.find("MAINPANEL FULLSCREEN = 2\r\n"), std::string::npos) << saved;

    // The next start.
    SetPanelAttribute(panels().mainPanel, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM);
    // LoadPanelSettings alone stands for the next start, because the combo is already set up on
    // these panels.
    LoadPanelSettings();
    EXPECT_EQ(geometry().zoom, VAL_MAXIMIZE);
}

TEST_F(PanelSettings, normalWindowIsSavedByteForByte)
{
    startWith("");
    // SetPanelPos takes top then left, and SetPanelSize takes height then width, as the saved LEFT
    // = 30, TOP = 70, WIDTH = 700, HEIGHT = 500 show.
    SetPanelPos(panels().mainPanel, 70, 30);
    SetPanelSize(panels().mainPanel, 500, 700);
    for (const char* address : {"10.0.0.3", "sensor-b", "10.0.0.1"})
        Combo_InsertComboItem(panels().connectionSetup, COMCONFP_IPADDRESS, -1, address);
    SavePanelSettings();
    // Addresses are saved in combo order and numbered from 1.
    EXPECT_EQ(ReadFileBytes(settingsFile()), std::string(kHeader) + "[PANEL POSITION]\r\n"
                                                                    "MAINPANEL FULLSCREEN = 0\r\n"
                                                                    "MAINPANEL LEFT = 30\r\n"
                                                                    "MAINPANEL TOP = 70\r\n"
                                                                    "MAINPANEL WIDTH = 700\r\n"
                                                                    "MAINPANEL HEIGHT = 500\r\n"
                                                                    "\r\n"
                                                                    "[IP ADDRESSES]\r\n"
                                                                    "LIST ITEMS = 3\r\n"
                                                                    "IP ADDR 1 = \"10.0.0.3\"\r\n"
                                                                    "IP ADDR 2 = \"sensor-b\"\r\n"
                                                                    "IP ADDR 3 = \"10.0.0.1\"\r\n"
                                                                    "\r\n");
}

// Of 12 combo items only the first ten are saved, and LIST ITEMS says 10.
TEST_F(PanelSettings, historyOfMoreThanTenIsSavedAsTen)
{
    startWith("");
    for (int n = 1; n <= 12; ++n) {
        Combo_InsertComboItem(panels().connectionSetup, COMCONFP_IPADDRESS, -1,
                              "10.0.0." + std::to_string(n));
    }
    SavePanelSettings();
    const std::string saved = ReadFileBytes(settingsFile());
    EXPECT_NE(saved.find("LIST ITEMS = 10\r\n"), std::string::npos);
    EXPECT_NE(saved.find("IP ADDR 10 = \"10.0.0.10\"\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("IP ADDR 11"), std::string::npos);
}

// Whatever the stored values, even int limits, the loaded size fits the available screen area. The
// top edge stays on screen, and at least min(size, kPanelVisibleMargin) of the window stays within
// the screens each way. QRect right() and bottom() are the last pixel inside, hence the +1.
TEST_F(PanelSettings, geometryAtTheIntegerLimitsIsBroughtOntoTheScreens)
{
    const QRect screens = PanelWidget(panels().mainPanel)->screen()->availableGeometry();
    struct Case {
        const char* left;
        const char* top;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        {"2147483647", "2147483647", "2147483647", "2147483647"},
        {"-2147483648", "-2147483648", "790", "548"},
        {"2147483647", "-2147483648", "2147483647", "1"},
        {"-2147483648", "2147483647", "-2147483648", "-2147483648"},
    };
    for (const Case& c : cases) {
        const std::string at = std::string(c.left) + "," + c.top + " " + c.width + "x" + c.height;
        WriteFileBytes(settingsFile(),
                       std::string(kHeader) + "[PANEL POSITION]\r\nMAINPANEL FULLSCREEN = 0\r\n" +
                           "MAINPANEL LEFT = " + c.left + "\r\nMAINPANEL TOP = " + c.top +
                           "\r\nMAINPANEL WIDTH = " + c.width +
                           "\r\nMAINPANEL HEIGHT = " + c.height + "\r\n\r\n");
        LoadPanelSettings();
        const Geometry g = geometry();
        EXPECT_LE(g.width, screens.width()) << at;
        EXPECT_LE(g.height, screens.height()) << at;
        // The top edge and a part of the window stay on the screens.
        EXPECT_GE(g.top, screens.top()) << at;
        EXPECT_LE(g.top + std::min(g.height, kPanelVisibleMargin), screens.bottom() + 1) << at;
        EXPECT_LE(g.left + std::min(g.width, kPanelVisibleMargin), screens.right() + 1) << at;
        EXPECT_GE(g.left + g.width, screens.left() + std::min(g.width, kPanelVisibleMargin)) << at;
    }
}

// A panel settings file and what the start-up step makes of it.
struct LoadCase {
    const char* name;
    std::string file;
    // zoom -1 marks a case where the geometry must equal what the panel had before loading.
    Geometry geometry; // zoom -1: the resource geometry, untouched
    std::vector<std::string> history;
    const char* field; // the IP address field afterwards
};

// Makes gtest print only the case name for a failing parameter, not the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class PanelSettingsLoad : public PanelSettings, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PanelSettingsLoad, restoresWhatTheFileHolds)
{
    const LoadCase& c = GetParam();
    SetCtrlVal(panels().connectionSetup, COMCONFP_IPADDRESS, "typed");
    const Geometry before = geometry();
    startWith(c.file);
    EXPECT_EQ(geometry(), c.geometry.zoom < 0 ? before : c.geometry);
    EXPECT_EQ(history(), c.history);
    EXPECT_EQ(addressField(), c.field);
}

// Has no WIDTH item, so loading it shows the 790 width default.
const std::string kPosition = "[PANEL POSITION]\r\nMAINPANEL FULLSCREEN = 0\r\n"
                              "MAINPANEL LEFT = 110\r\nMAINPANEL TOP = 120\r\n"
                              "MAINPANEL HEIGHT = 400\r\n\r\n";

// Missing or non-integer values take left 10, top 40, width 790, height 548. A FULLSCREEN value
// that is not an integer leaves the whole geometry alone. At most ten addresses are restored, a
// count of 0 restores none, and missing entries are skipped without a gap. The field takes entry 1
// only when IP ADDR 1 exists. FILE TYPE must be exactly "Panel Settings", or the file is ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, PanelSettingsLoad,
    ::testing::Values(
        LoadCase{"missingWidthTakes790", kHeader + kPosition, {0, 110, 120, 790, 400}, {}, "typed"},
        LoadCase{"missingValuesTakeTheirDefaults",
                 kHeader + std::string("[PANEL POSITION]\r\nMAINPANEL FULLSCREEN = 1\r\n"
                                       "MAINPANEL WIDTH = abc\r\n"),
                 {0, 10, 40, 790, 548},
                 {},
                 "typed"},
        LoadCase{"noWindowStateLeavesTheGeometry",
                 kHeader + std::string("[PANEL POSITION]\r\nMAINPANEL LEFT = 110\r\n"
                                       "MAINPANEL FULLSCREEN = x\r\n"),
                 {-1, 0, 0, 0, 0},
                 {},
                 "typed"},
        LoadCase{"fifteenEntriesRestoreTen",
                 kHeader + Addresses(15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
                 {-1, 0, 0, 0, 0},
                 {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6",
                  "10.0.0.7", "10.0.0.8", "10.0.0.9", "10.0.0.10"},
                 "10.0.0.1"},
        LoadCase{"zeroEntriesRestoreNone",
                 kHeader + Addresses(0, {1, 2}),
                 {-1, 0, 0, 0, 0},
                 {},
                 "typed"},
        LoadCase{"missingEntryLeavesNoGap",
                 kHeader + Addresses(3, {1, 3}),
                 {-1, 0, 0, 0, 0},
                 {"10.0.0.1", "10.0.0.3"},
                 "10.0.0.1"},
        LoadCase{"missingFirstEntryLeavesTheField",
                 kHeader + Addresses(2, {2}),
                 {-1, 0, 0, 0, 0},
                 {"10.0.0.2"},
                 "typed"},
        LoadCase{"otherFileTypeIsIgnored",
                 "[GENERAL INFO]\r\nFILE TYPE: = \"panel settings\"\r\n\r\n" + kPosition +
                     Addresses(1, {1}),
                 {-1, 0, 0, 0, 0},
                 {},
                 "typed"},
        LoadCase{"configurationFileIsIgnored",
                 "[GENERAL INFO]\r\nFILE TYPE: = \"Panel Configurations\"\r\n\r\n" + kPosition,
                 {-1, 0, 0, 0, 0},
                 {},
                 "typed"}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

} // namespace
