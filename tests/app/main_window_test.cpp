// The main window: pages, default geometry, close box, and the File,
// Configure and View menus.
#include "acquisition/run_state.h"
#include "app/panel_set.h"
#include "config/config_file.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <string>

namespace {
// Starts at -1 so that a read which leaves the value unset counts as not shown; only a value of
// exactly 1 counts as shown.
bool PanelShown(int panel)
{
    int value = -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, value);
    return value == 1;
}

// The field order (top, left, height, width) is the order the braced initialiser of the expected
// geometry relies on.
struct Geometry {
    int top, left, height, width;
};

Geometry MainGeometry()
{
    // Zero-initialised, so any attribute read that fails leaves 0 in that field rather than
    // garbage.
    Geometry g{};
    const int panel = Panels().mainPanel;
    GetPanelAttribute(panel, ATTR_TOP, g.top);
    GetPanelAttribute(panel, ATTR_LEFT, g.left);
    GetPanelAttribute(panel, ATTR_HEIGHT, g.height);
    GetPanelAttribute(panel, ATTR_WIDTH, g.width);
    return g;
}

// Some label of the panel: a click there lands on the panel's background.
QWidget* SomeLabelOf(int panel)
{
    // Takes whichever QLabel findChild meets first; it is nullptr if the panel has no label.
    return PanelWidget(panel)->findChild<QLabel*>();
}
} // namespace

class MainWindow : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        // The first page is displayed before the main panel, so every test starts with page 1
        // showing in the main window.
        DisplayPanel(panels().firstPage);
        DisplayPanel(panels().mainPanel);
    }
};

TEST_F(MainWindow, viewMenuShowsExactlyTheChosenPage)
{
    const PanelRegistry& r = panels();
    // Each case names a menu item, the one page of the three that must then be visible, and a
    // sensor slot whose panel on that page must be visible too; page 2 is listed twice to check
    // two of its slots.
    const struct {
        int item;
        int page;
        int slotShown; // a sensor display or summary panel on that page
        bool summary;
    } cases[] = {{MENUBAR_VIEW_SUMMARY, r.summaryPage, 7, true},
                 {MENUBAR_VIEW_PAGE2, r.secondPage, 6, false},
                 {MENUBAR_VIEW_PAGE2, r.secondPage, 8, false},
                 {MENUBAR_VIEW_PAGE1, r.firstPage, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        ChooseMenuItem(c.item);
        // Every page is checked, not just the chosen one, so a page left visible from the previous
        // case fails the test.
        for (int page : {r.firstPage, r.secondPage, r.summaryPage})
            EXPECT_EQ(PanelShown(page), page == c.page) << "page " << page;
        const std::size_t slot = static_cast<std::size_t>(c.slotShown);
        QWidget* shown = PanelWidget(c.summary ? r.sensorSummary[slot] : r.sensorDisplay[slot]);
        EXPECT_TRUE(shown->isVisible());
    }
}

TEST_F(MainWindow, rightDoubleClickRestoresTheDefaultSizeCentred)
{
    const PanelRegistry& r = panels();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred on the available area: with an available height of 1000 starting at 40 and a panel
    // height of 600, top is 40 + (1000 - 600) / 2 = 240.
    const Geometry centred{screen.top() + (screen.height() - kMainPanelHeight) / 2,
                           screen.left() + (screen.width() - kMainPanelWidth) / 2, kMainPanelHeight,
                           kMainPanelWidth};
    // The clicks cover the main panel, each page and a label inside a sensor panel on each page,
    // so the gesture is caught wherever it lands.
    const struct {
        const char* where;
        int page; // page to show first
        QWidget* widget;
    } clicks[] = {
        {"main panel", r.firstPage, PanelWidget(r.mainPanel)},
        {"first page", r.firstPage, PanelWidget(r.firstPage)},
        {"sensor display 2", r.firstPage, SomeLabelOf(r.sensorDisplay[2])},
        {"sensor display 6", r.secondPage, SomeLabelOf(r.sensorDisplay[6])},
        {"summary page", r.summaryPage, PanelWidget(r.summaryPage)},
        {"sensor summary 7", r.summaryPage, SomeLabelOf(r.sensorSummary[7])},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.where);
        DisplayPanel(c.page);
        // Moving the window to 7,9 and shrinking it to 300 by 420 before each click makes a click
        // that does nothing fail all four checks.
        SetPanelPos(r.mainPanel, 7, 9);
        SetPanelSize(r.mainPanel, 300, 420);
        RightDoubleClick(c.widget);
        const Geometry g = MainGeometry();
        EXPECT_EQ(g.height, centred.height);
        EXPECT_EQ(g.width, centred.width);
        EXPECT_EQ(g.top, centred.top);
        EXPECT_EQ(g.left, centred.left);
    }
}

// Only size and zoom state are checked after leaving the maximised state, not the position.
TEST_F(MainWindow, rightDoubleClickBringsAMaximisedWindowBack)
{
    SetPanelAttribute(panels().mainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
    RightDoubleClick(PanelWidget(panels().firstPage));
    int zoom = -1;
    GetPanelAttribute(panels().mainPanel, ATTR_WINDOW_ZOOM, zoom);
    EXPECT_EQ(zoom, VAL_NO_ZOOM);
    EXPECT_EQ(MainGeometry().width, kMainPanelWidth);
    EXPECT_EQ(MainGeometry().height, kMainPanelHeight);
}

TEST_F(MainWindow, closeBoxClearsTheRunFlagAndEndsTheEventLoop)
{
    TheRunState().runFlag = 1;
    QWidget* window = PanelWidget(panels().mainPanel);
    // The close is queued with a zero delay so it runs inside the event loop that RunUserInterface
    // starts; closing before the call would leave no loop to end.
    QTimer::singleShot(0, window, [window] { window->close(); });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(TheRunState().runFlag, 0);
    // The run state is shared by all tests, so it is put back to its defaults here for the tests
    // that follow.
    TheRunState() = RunState{};
}

TEST_F(MainWindow, configureItemsOpenTheirPanelsAsModalPopups)
{
    const PanelRegistry& r = panels();
    const struct {
        int item;
        int panel;
    } cases[] = {{MENUBAR_CONFIGURE_SENSORS, r.sensorConfig},
                 {MENUBAR_CONFIGURE_PRODUCT, r.productParameter},
                 {MENUBAR_CONFIGURE_OUTPUT, r.outputFile},
                 {MENUBAR_CONFIGURE_RECMODE, r.recordMode}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        ChooseMenuItem(c.item);
        QWidget* popup = PanelWidget(c.panel);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(RemovePopup(0), 0); // it was the topmost pop-up
        EXPECT_FALSE(popup->isVisible());
    }
}

// Points the program directory at a fresh temporary folder and sets the configuration path to
// start.cfg inside it; TearDown clears the path before the base fixture's teardown.
class FileMenu : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_TRUE(directory.isValid());
        // Native separators here and in Path() let expected paths be compared as plain strings
        // with ConfigurationPath.
        SetProgramDirectory(QDir::toNativeSeparators(directory.path()).toStdString());
        ConfigurationPath() = Path("start.cfg");
    }
    void TearDown() override
    {
        ConfigurationPath().clear();
        MainWindow::TearDown();
    }
    std::string Path(const char* name) const
    {
        return QDir::toNativeSeparators(directory.filePath(name)).toStdString();
    }

    QTemporaryDir directory;
};

TEST_F(FileMenu, loadAndSaveAskForAConfigurationFileThatBecomesTheConfigurationPath)
{
    for (int item : {MENUBAR_FILE_LOAD, MENUBAR_FILE_SAVE}) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        const std::string start = ConfigurationPath();
        // Different names for load and save show that each choice replaces the path; with load
        // first, save's default directory is then line7.cfg, not start.cfg.
        const std::string chosen = Path(item == MENUBAR_FILE_LOAD ? "line7.cfg" : "line8.cfg");
        ScriptedDialogs dialogs;
        dialogs.expectFileSelect(VAL_NEW_FILE_SELECTED, chosen);
        ChooseMenuItem(item);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const FileSelectRequest& request = dialogs.shown()[0].fileRequest;
        // The default directory passed to the pop-up is the whole current configuration path, file
        // name included.
        EXPECT_EQ(request.defaultDirectory, start);
        EXPECT_EQ(request.defaultFileSpec, "config.cfg");
        EXPECT_EQ(request.fileTypeList, "*.cfg");
        EXPECT_EQ(request.title, "config");
        EXPECT_EQ(request.buttonLabel, "OK");
        EXPECT_FALSE(request.restrictDirectory);
        EXPECT_TRUE(request.restrictExtension);
        EXPECT_TRUE(request.allowCancel);
        EXPECT_TRUE(request.allowMakeDirectory);
        EXPECT_EQ(ConfigurationPath(), chosen);
    }
}

TEST_F(FileMenu, cancellingTheFilePopupChangesNothing)
{
    const int slotPanel = panels().sensorSlot[2];
    // A slot name is set first so a cancelled load that still read a file would show up as a
    // changed name.
    SetCtrlVal(slotPanel, SLOTP_NAME, "Pump 2");
    for (int item : {MENUBAR_FILE_LOAD, MENUBAR_FILE_SAVE}) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        ScriptedDialogs dialogs;
        dialogs.expectFileSelect(VAL_NO_FILE_SELECTED);
        ChooseMenuItem(item);
        EXPECT_EQ(ConfigurationPath(), Path("start.cfg"));
        std::string name;
        GetCtrlVal(slotPanel, SLOTP_NAME, name);
        EXPECT_EQ(name, "Pump 2");
    }
    // An empty folder proves that neither the cancelled save nor the cancelled load created any
    // file.
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

TEST_F(FileMenu, saveStartUpFileAlwaysWritesToTheProgramDirectoryAndSaysSo)
{
    // The second attempt runs with StartupFile.cfg already present, so overwriting an existing
    // start-up file is checked too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ConfigurationPath() = Path("elsewhere.cfg");
        ScriptedDialogs dialogs;
        dialogs.expectMessage();
        ChooseMenuItem(MENUBAR_FILE_STARTUP);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].title, "INFO!");
        EXPECT_EQ(dialogs.shown()[0].text, "File has been saved as \nstartup configuration file.");
        // Saving the start-up file also makes it the configuration path, whatever the path was
        // before.
        EXPECT_EQ(ConfigurationPath(), Path("StartupFile.cfg"));
    }
}

TEST_F(FileMenu, saveStartUpFileThatCannotBeWrittenIsNotAnnouncedAsSaved)
{
    // A directory in the way of the start-up file makes every write fail.
    ASSERT_TRUE(QDir(directory.path()).mkdir("StartupFile.cfg"));
    ScriptedDialogs dialogs;
    dialogs.expectMessage();
    ChooseMenuItem(MENUBAR_FILE_STARTUP);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
    // Only part of the message is matched, so the rest of its wording may change freely.
    EXPECT_NE(dialogs.shown()[0].text.find("could not be saved"), std::string::npos);
}
