// The panel set as the resource files and LoadPanelSet/InitPanelLayout give it.
#include "app/panel_set.h"
#include "core/configuration/config_record.h"
#include "support/panel_set_fixture.h"
#include "ui/control_captions.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QWidget>

#include <string>
#include <vector>

namespace {
// Turns a 1-based slot number into an index for the registry's per-slot arrays; slots index them
// by number directly, so slot 1 reads element 1 and slot 3 reads element 3.
std::size_t Index(int slot)
{
    return static_cast<std::size_t>(slot);
}

// The result starts at -1, a value no expected position uses, so a read that leaves it unwritten
// fails every position check.
int PanelTop(int panel)
{
    int value = -1;
    GetPanelAttribute(panel, ATTR_TOP, value);
    return value;
}

int PanelLeft(int panel)
{
    int value = -1;
    GetPanelAttribute(panel, ATTR_LEFT, value);
    return value;
}

// Only an attribute of exactly 1 counts as shown; the -1 start means an unwritten result reads as
// hidden.
bool PanelShown(int panel)
{
    int value = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, value);
    return value == 1;
}

// The caption label bound to a control by the resource file.
QLabel* CaptionOf(int panel, const char* controlName)
{
    // Scans every QLabel under the panel's widget, matching its "captionFor" property against the
    // control's name; the first match wins, and nullptr comes back when none carries it.
    for (QLabel* label : PanelWidget(panel)->findChildren<QLabel*>()) {
        if (label->property("captionFor").toString() == QLatin1String(controlName))
            return label;
    }
    return nullptr;
}

// The identity one loaded panel must have: its handle, the Qt object name of its widget and the
// handle of its parent panel.
struct ExpectedPanel {
    int handle;
    const char* objectName;
    int parent; // 0: top level
};
} // namespace

// Each test reaches the loaded panel handles through the fixture's panels().
class PanelSet : public PanelSetFixture {};

TEST_F(PanelSet, allPanelsLoadInTheFixedOrderWithTheirParents)
{
    const PanelRegistry& r = panels();
    // Expected load order: the main panel and its three pages, eight displays (slots 1-4 on the
    // first page, 5-8 on the second), eight summaries on the summary page, the configuration panel
    // with its eight slot panels, then six top-level panels.
    std::vector<ExpectedPanel> order = {{r.mainPanel, "MAINP", 0},
                                        {r.firstPage, "PAGEP", r.mainPanel},
                                        {r.secondPage, "PAGEP", r.mainPanel},
                                        {r.summaryPage, "PAGEP", r.mainPanel}};
    for (int slot = 1; slot <= 8; ++slot)
        order.push_back(
            {r.sensorDisplay[Index(slot)], "PAGEPC4", slot <= 4 ? r.firstPage : r.secondPage});
    for (int slot = 1; slot <= 8; ++slot)
        order.push_back({r.sensorSummary[Index(slot)], "PAGEPC8", r.summaryPage});
    order.push_back({r.sensorConfig, "SENSCONFP", 0});
    for (int slot = 1; slot <= 8; ++slot)
        order.push_back({r.sensorSlot[Index(slot)], "SLOTP", r.sensorConfig});
    order.push_back({r.productParameter, "PRODPARAP", 0});
    order.push_back({r.outputFile, "OUTPUTP", 0});
    order.push_back({r.recordMode, "RECCONFP", 0});
    order.push_back({r.connectionSetup, "COMCONFP", 0});
    order.push_back({r.passwordEntry, "PASSWORDP", 0});
    order.push_back({r.changePassword, "CHANGEPWP", 0});
    // The list holds 4 + 8 + 8 + 1 + 8 + 6 = 35 entries, so this stops the test unless
    // kPanelSetSize matches that count, before any order is compared.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kPanelSetSize));

    // Starting at 0 makes the first handle prove itself positive.
    int previous = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ExpectedPanel& e = order[i];
        SCOPED_TRACE(testing::Message() << "load step " << i + 1 << " " << e.objectName);
        // Handles are handed out in load order, so a later panel has a larger handle.
        EXPECT_GT(e.handle, previous);
        previous = e.handle;
        QWidget* widget = PanelWidget(e.handle);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName().toStdString(), e.objectName);
        // A parent of 0 marks a top-level panel, which must be a window of its own; any other
        // panel's Qt parent must be its parent panel's widget.
        if (e.parent == 0) {
            EXPECT_TRUE(widget->isWindow());
        } else {
            EXPECT_EQ(widget->parentWidget(), PanelWidget(e.parent));
        }
    }
}

TEST_F(PanelSet, childPanelsSitAtTheirGridPositions)
{
    const PanelRegistry& r = panels();
    // All three pages sit at top 22 and left 0 inside the main panel.
    for (int page : {r.firstPage, r.secondPage, r.summaryPage}) {
        EXPECT_EQ(PanelTop(page), 22);
        EXPECT_EQ(PanelLeft(page), 0);
    }
    struct Position {
        int slot, displayTop, displayLeft, summaryTop, slotPanelTop, left;
    };
    // Display panels repeat per page, so slot 5 takes slot 1's place (top 2, left 2) on the second
    // page; summaries stack in rows at 2, 133, 264 and 395 and slot panels at 2, 138, 274 and 410,
    // odd slots at left 2 and even slots at left 396.
    const Position positions[] = {
        {1, 2, 2, 2, 2, 2},           {2, 2, 396, 2, 2, 396},       {3, 264, 2, 133, 138, 2},
        {4, 264, 396, 133, 138, 396}, {5, 2, 2, 264, 274, 2},       {6, 2, 396, 264, 274, 396},
        {7, 264, 2, 395, 410, 2},     {8, 264, 396, 395, 410, 396},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(testing::Message() << "slot " << p.slot);
        EXPECT_EQ(PanelTop(r.sensorDisplay[Index(p.slot)]), p.displayTop);
        EXPECT_EQ(PanelLeft(r.sensorDisplay[Index(p.slot)]), p.displayLeft);
        EXPECT_EQ(PanelTop(r.sensorSummary[Index(p.slot)]), p.summaryTop);
        EXPECT_EQ(PanelLeft(r.sensorSummary[Index(p.slot)]), p.left);
        EXPECT_EQ(PanelTop(r.sensorSlot[Index(p.slot)]), p.slotPanelTop);
        EXPECT_EQ(PanelLeft(r.sensorSlot[Index(p.slot)]), p.left);
    }
}

TEST_F(PanelSet, childPanelsAreDisplayedAndNoSensorShowsAFailureYet)
{
    const PanelRegistry& r = panels();
    for (int slot = 1; slot <= 8; ++slot) {
        // Child panels report shown here although their parents, checked below, do not.
        EXPECT_TRUE(PanelShown(r.sensorSlot[Index(slot)])) << slot;
        EXPECT_TRUE(PanelShown(r.sensorDisplay[Index(slot)])) << slot;
        EXPECT_TRUE(PanelShown(r.sensorSummary[Index(slot)])) << slot;
        int failure = -1;
        // Each failure indicator starts hidden in both the display and the summary panel of its
        // slot.
        GetCtrlAttribute(r.sensorDisplay[Index(slot)], PAGEPC4_FAILURE, ATTR_VISIBLE, failure);
        EXPECT_EQ(failure, 0) << slot;
        GetCtrlAttribute(r.sensorSummary[Index(slot)], PAGEPC8_FAILURE, ATTR_VISIBLE, failure);
        EXPECT_EQ(failure, 0) << slot;
    }
    // No panel has been displayed yet in this test, so these parent panels all read hidden.
    for (int panel : {r.mainPanel, r.firstPage, r.secondPage, r.summaryPage, r.sensorConfig})
        EXPECT_FALSE(PanelShown(panel)) << panel;
}

TEST_F(PanelSet, slotCaptionsNameTheirSlotsAndTheMainPanelHasItsTitle)
{
    for (int slot = 1; slot <= 8; ++slot) {
        std::string caption;
        GetCtrlVal(panels().sensorSlot[Index(slot)], SLOTP_CAPTION, caption);
        // The caption is built from the slot number: slot 3 reads "Sensor 3".
        EXPECT_EQ(caption, "Sensor " + std::to_string(slot));
    }
    std::string title;
    GetPanelAttribute(panels().mainPanel, ATTR_TITLE, title);
    EXPECT_EQ(title, "Quarvel V5.0");
}

TEST_F(PanelSet, sensorsFiveToEightShowLightYellowNames)
{
    const PanelRegistry& r = panels();
    // Both top-level panels are displayed so the labels are on screen when grabbed.
    DisplayPanel(r.mainPanel);
    DisplayPanel(r.sensorConfig);
    for (int slot = 1; slot <= 8; ++slot) {
        // Slots 5 to 8 form the second group; slots 1 to 4 must not carry its colour.
        const bool yellow = slot >= 5;
        const struct {
            int panel;
            int control;
        } named[] = {{r.sensorSlot[Index(slot)], SLOTP_CAPTION},
                     {r.sensorDisplay[Index(slot)], PAGEPC4_NAME},
                     {r.sensorSummary[Index(slot)], PAGEPC8_NAME}};
        for (const auto& n : named) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " control " << n.control);
            int colour = 0;
            GetCtrlAttribute(n.panel, n.control, ATTR_TEXT_BGCOLOR, colour);
            // Checked both ways: the attribute must equal kSecondGroupColour for slots 5-8 and
            // must differ from it for slots 1-4.
            EXPECT_EQ(colour == kSecondGroupColour, yellow);
            // What the operator sees: the label's background left of its centred text.
            QWidget* label = ControlWidget(n.panel, n.control);
            const QImage image = label->grab().toImage();
            const QColor seen = image.pixelColor(5, image.height() / 2);
            // The stored attribute alone would pass even if nothing were painted, so the rendered
            // pixel must also be exactly 0xFF, 0xFF, 0x80 for the second group and something else
            // for the first.
            EXPECT_EQ(seen == QColor(0xFF, 0xFF, 0x80), yellow) << seen.name().toStdString();
        }
    }
}

// The value displays are white, as their panel file gives them.
TEST_F(PanelSet, valueDisplaysAreWhite)
{
    const PanelRegistry& r = panels();
    DisplayPanel(r.mainPanel);
    // The first and last slots stand for the others, one on each display page.
    for (int slot : {1, 8}) {
        QWidget* display = ControlWidget(r.sensorDisplay[Index(slot)], PAGEPC4_DATA1);
        ASSERT_NE(display, nullptr);
        const QImage image = display->grab().toImage();
        // The pixel at x 2, mid-height, lies in the display's background rather than its text.
        EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(Qt::white)) << slot;
    }
}

TEST_F(PanelSet, everyControlAndMenuItemHasAnAccessibleNameWithItsSlot)
{
    const PanelRegistry& r = panels();
    // The X-macro expands once per control id into an id paired with its identifier as a string,
    // for example {PAGEPC4_NAME, "PAGEPC4_NAME"}.
    static const ControlName names[] = {
#define QUARVEL_NAME_ENTRY(name) {name, #name},
        QUARVEL_CONTROL_IDS(QUARVEL_NAME_ENTRY)
#undef QUARVEL_NAME_ENTRY
    };
    // Per-slot panels are checked for slot 6 only; the expected suffix ", sensor 6" depends on
    // this value.
    const int slot = 6;
    const struct {
        const char* prefix;
        int panel;
        bool perSlot;
    } panelOf[] = {{"MAINP_", r.mainPanel, false},
                   {"PAGEPC4_", r.sensorDisplay[Index(slot)], true},
                   {"PAGEPC8_", r.sensorSummary[Index(slot)], true},
                   {"SLOTP_", r.sensorSlot[Index(slot)], true},
                   {"PRODPARAP_", r.productParameter, false},
                   {"OUTPUTP_", r.outputFile, false},
                   {"RECCONFP_", r.recordMode, false},
                   {"COMCONFP_", r.connectionSetup, false},
                   {"PASSWORDP_", r.passwordEntry, false},
                   {"CHANGEPWP_", r.changePassword, false}};
    for (const ControlName& n : names) {
        const std::string name = n.name;
        SCOPED_TRACE(name);
        // Menu-bar ids are found on the menu bar instead: a submenu's name is on its QMenu, a
        // plain item's on the action's "accessibleName" property.
        if (name.rfind("MENUBAR_", 0) == 0) {
            QAction* action = MenuItemAction(r.menuBar, n.id);
            ASSERT_NE(action, nullptr);
            const QString accessible = action->menu() != nullptr
                                           ? action->menu()->accessibleName()
                                           : action->property("accessibleName").toString();
            EXPECT_FALSE(accessible.isEmpty());
            continue;
        }
        bool found = false;
        // Every matching prefix is checked, not only the first; an id matching none leaves found
        // false and fails below.
        for (const auto& p : panelOf) {
            if (name.rfind(p.prefix, 0) != 0)
                continue;
            found = true;
            QWidget* widget = ControlWidget(p.panel, n.id);
            ASSERT_NE(widget, nullptr);
            const std::string accessible = widget->accessibleName().toStdString();
            EXPECT_FALSE(accessible.empty());
            // The slot panel's own caption may read just "Sensor 6"; any other per-slot name must
            // end with the 10 characters ", sensor 6".
            if (p.perSlot && accessible != "Sensor 6") {
                EXPECT_EQ(accessible.substr(accessible.size() - 10), ", sensor 6");
            }
        }
        EXPECT_TRUE(found);
    }
    // A numbered control on another slot, indexed directly as 3: data field 12 reads "DATA 12,
    // sensor 3".
    EXPECT_EQ(ControlWidget(r.sensorDisplay[3], PAGEPC4_DATA(12))->accessibleName().toStdString(),
              "DATA 12, sensor 3");
}

TEST_F(PanelSet, fieldsRingsAndNumbersHaveTheirLimits)
{
    const PanelRegistry& r = panels();
    // The slot panel of slot 2 stands for all eight.
    const int slotPanel = r.sensorSlot[2];
    const struct {
        int panel;
        int control;
        int maxLength;
    } fields[] = {
        {slotPanel, SLOTP_NAME, 99},
        {slotPanel, SLOTP_IPADDRESS, 255},
        {slotPanel, SLOTP_PORTNUMBER, 31},
        {r.productParameter, PRODPARAP_TEXT(1), 99},
        {r.productParameter, PRODPARAP_TEXT(10), 99},
        {r.outputFile, OUTPUTP_DIRECTORY, 255},
        {r.outputFile, OUTPUTP_EXTENSION, 3},
        {r.connectionSetup, COMCONFP_IPADDRESS, 255},
        {r.connectionSetup, COMCONFP_PORTNUMBER, 31},
        {r.passwordEntry, PASSWORDP_PASSWORD, 20},
        {r.changePassword, CHANGEPWP_CURRENT, 20},
        {r.changePassword, CHANGEPWP_NEW, 20},
        {r.changePassword, CHANGEPWP_CONFIRM, 20},
    };
    for (const auto& f : fields) {
        int maxLength = 0;
        GetCtrlAttribute(f.panel, f.control, ATTR_MAX_ENTRY_LENGTH, maxLength);
        EXPECT_EQ(maxLength, f.maxLength) << "control " << f.control;
    }

    const QStringList protocols = {"RS-232", "TCP"};
    const QStringList bauds = {"9600", "19200", "38400", "57600", "115200"};
    const struct {
        int panel;
        int control;
        QStringList items;
    } rings[] = {{slotPanel, SLOTP_PROTOCOL, protocols},
                 {slotPanel, SLOTP_BAUDRATE, bauds},
                 {r.connectionSetup, COMCONFP_PROTOCOL, protocols},
                 {r.connectionSetup, COMCONFP_BAUDRATE, bauds}};
    // QStringList equality is order-sensitive, so each ring must list its items in exactly this
    // order.
    for (const auto& g : rings) {
        auto* combo = qobject_cast<QComboBox*>(ControlWidget(g.panel, g.control));
        ASSERT_NE(combo, nullptr) << g.control;
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, g.items) << g.control;
    }
    auto* mode = qobject_cast<QComboBox*>(ControlWidget(r.recordMode, RECCONFP_MODE));
    ASSERT_NE(mode, nullptr);
    // Only the number of record modes is checked, not their texts.
    EXPECT_EQ(mode->count(), 3);

    const struct {
        int panel;
        int control;
        int minimum, maximum;
    } spins[] = {{slotPanel, SLOTP_COMPORT, 1, 256},
                 {r.connectionSetup, COMCONFP_COMPORT, 1, 256},
                 {r.recordMode, RECCONFP_INTERVAL, 1, 65535},
                 {r.recordMode, RECCONFP_COUNT, 0, 65535}};
    // Both bounds of each spin box are checked; the record count alone may go down to 0.
    for (const auto& s : spins) {
        auto* spin = qobject_cast<QSpinBox*>(ControlWidget(s.panel, s.control));
        ASSERT_NE(spin, nullptr) << s.control;
        EXPECT_EQ(spin->minimum(), s.minimum) << s.control;
        EXPECT_EQ(spin->maximum(), s.maximum) << s.control;
    }
    // A record count of 0 runs 65536 passes, and the field says so.
    auto* count = qobject_cast<QSpinBox*>(ControlWidget(r.recordMode, RECCONFP_COUNT));
    EXPECT_TRUE(count->specialValueText().contains("65536"));
}

TEST_F(PanelSet, connectionSetUpPanelStartsWithTheLinkDefaults)
{
    const int panel = panels().connectionSetup;
    int protocol = -1, comPort = -1, baud = -1;
    std::string port;
    GetCtrlVal(panel, COMCONFP_PROTOCOL, protocol);
    GetCtrlVal(panel, COMCONFP_COMPORT, comPort);
    GetCtrlVal(panel, COMCONFP_BAUDRATE, baud);
    // The port number is a text field and is read back as a string.
    GetCtrlVal(panel, COMCONFP_PORTNUMBER, port);
    EXPECT_EQ(protocol, 0);
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(baud, 4);
    EXPECT_EQ(port, "10001");
}

TEST_F(PanelSet, captionsAreShownAndHiddenWithTheirControls)
{
    const int slotPanel = panels().sensorSlot[4];
    // isVisible is true only when every ancestor is shown, so the configuration panel must be
    // displayed before the caption can read visible.
    DisplayPanel(panels().sensorConfig);
    QLabel* caption = CaptionOf(slotPanel, "SLOTP_COMPORT");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    // Hiding the control through its attribute must hide its bound caption too, and showing it
    // must bring the caption back.
    SetCtrlAttribute(slotPanel, SLOTP_COMPORT, ATTR_VISIBLE, 0);
    EXPECT_FALSE(caption->isVisible());
    SetCtrlAttribute(slotPanel, SLOTP_COMPORT, ATTR_VISIBLE, 1);
    EXPECT_TRUE(caption->isVisible());

    // The IP address field of the connection set-up panel becomes a combo box at
    // start-up; bound again, its caption follows the combo box.
    const int setup = panels().connectionSetup;
    ASSERT_EQ(Combo_NewComboBox(setup, COMCONFP_IPADDRESS), 0);
    // Captions are bound again after the replacement so the label tracks the new combo box.
    BindControlCaptions(setup);
    QLabel* server = CaptionOf(setup, "COMCONFP_IPADDRESS");
    ASSERT_NE(server, nullptr);
    SetCtrlAttribute(setup, COMCONFP_IPADDRESS, ATTR_VISIBLE, 0);
    // This panel is never displayed, so isVisible would be false either way; isHidden reads the
    // caption's own hidden flag.
    EXPECT_TRUE(server->isHidden());
    SetCtrlAttribute(setup, COMCONFP_IPADDRESS, ATTR_VISIBLE, 1);
    EXPECT_FALSE(server->isHidden());
    Combo_DiscardComboBox(setup, COMCONFP_IPADDRESS);
}

// Screen readers: every input of every panel is labelled by its caption (a
// combo box is otherwise known only by its current value), and the pages are
// named as the View menu items that show them.
TEST_F(PanelSet, everyInputIsLabelledByItsCaptionAndPagesAreNamedAsTheirViewItems)
{
    const PanelRegistry& r = panels();
    // Pages, displays and summaries are left out; slot panels are appended below.
    std::vector<int> all = {r.mainPanel,  r.sensorConfig,    r.productParameter, r.outputFile,
                            r.recordMode, r.connectionSetup, r.passwordEntry,    r.changePassword};
    for (int slot = 1; slot <= 8; ++slot)
        all.push_back(r.sensorSlot[Index(slot)]);
    int inputs = 0;
    for (int panel : all) {
        for (QWidget* w : PanelWidget(panel)->findChildren<QWidget*>()) {
            // A line edit whose parent is a combo box is the combo's own editor and is counted
            // through the combo instead.
            const bool input = qobject_cast<QComboBox*>(w) != nullptr ||
                               qobject_cast<QSpinBox*>(w) != nullptr ||
                               (qobject_cast<QLineEdit*>(w) != nullptr &&
                                qobject_cast<QComboBox*>(w->parentWidget()) == nullptr);
            // Widgets without an underscore in their name, and Qt's internal children such as a
            // spin box's "qt_spinbox_lineedit", are not resource controls.
            if (!input || !w->objectName().contains('_') || w->objectName().startsWith("qt_"))
                continue;
            ++inputs;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            // A caption bound to the input shows up as a Label relation on its accessibility
            // interface.
            const bool labelled = !a->relations(QAccessible::Label).isEmpty();
            // A combo box reads as its current value: only its caption tells what it is.
            // A field beside a check box (product parameters) has a name of its own.
            if (qobject_cast<QComboBox*>(w) != nullptr)
                EXPECT_TRUE(labelled) << w->objectName().toStdString();
            else
                EXPECT_TRUE(labelled || !w->accessibleName().isEmpty())
                    << w->objectName().toStdString();
        }
    }
    // More than 48 inputs must have been checked, so a search that finds no controls cannot pass
    // by checking nothing.
    EXPECT_GT(inputs, 8 * 6);

    // Each page's accessible name must match its View menu item: "Sensors 1-4", "Sensors 5-8" and
    // "Summary".
    const std::pair<int, const char*> pages[] = {
        {r.firstPage, "Sensors 1-4"}, {r.secondPage, "Sensors 5-8"}, {r.summaryPage, "Summary"}};
    for (const auto& [page, name] : pages)
        EXPECT_EQ(PanelWidget(page)->accessibleName().toStdString(), name);
}
