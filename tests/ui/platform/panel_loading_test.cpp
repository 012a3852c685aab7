// Loading, showing, hiding and discarding panels; panel attributes.
#include "platform_fixture.h"
#include "ui/platform/start_up_preload.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// The failed-load test compares this count before and after each load, to show that a failure
// opens no window.
int TopLevelCount()
{
    return static_cast<int>(QApplication::topLevelWidgets().size());
}

// A copy of the test file with one change, in a temporary directory.
std::string ChangedCopy(const QTemporaryDir& dir, const QString& name, const QByteArray& from,
                        const QByteArray& to)
{
    // Reads the shared test file and replaces every occurrence of from with to. It writes the
    // result under name in dir and returns its path. The QFile closes on return, so the bytes are
    // on disk before any load reads them.
    QFile in(QString::fromStdString(QUARVEL_SOURCE_DIR "/tests/ui/platform/data/PlatformTest.uir"));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // If the test file stops containing from, the copy would be unchanged and the case would test
    // nothing, so that fails here.
    EXPECT_TRUE(bytes.contains(from));
    bytes.replace(from, to);
    QFile out(dir.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName().toStdString();
}

} // namespace

// Two loads of the same resource must give distinct handles and widgets. Both start hidden and
// share no values: text set in a does not appear in b.
TEST_F(PlatformTest, everyLoadYieldsANewHiddenInstance)
{
    const int a = Load(0, RES_CONTROLS);
    const int b = Load(0, RES_CONTROLS);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(PanelWidget(a), PanelWidget(b));
    EXPECT_FALSE(PanelWidget(a)->isVisible());
    ASSERT_EQ(SetCtrlVal(a, TCTRL_TEXT, "first"), UIE_NO_ERROR);
    // It is preset to "?" so the check below proves that GetCtrlVal wrote the empty text.
    std::string text = "?";
    ASSERT_EQ(GetCtrlVal(b, TCTRL_TEXT, text), UIE_NO_ERROR);
    EXPECT_EQ(text, "");
    EXPECT_EQ(ControlWidget(a, TCTRL_TEXT)->accessibleName(), "text field");
    EXPECT_TRUE(LastPanelLoadError().empty());
}

// GetProjectDir must report the executable's directory, and a name with no directory part is found
// there. The copy is removed before the handle is checked, so the load had finished reading it by
// then.
TEST_F(PlatformTest, bareFileNameIsLookedUpInTheProgramDirectory)
{
    std::string directory;
    ASSERT_EQ(GetProjectDir(directory), UIE_NO_ERROR);
    EXPECT_EQ(QString::fromStdString(directory), QCoreApplication::applicationDirPath());
    const QString copy = QCoreApplication::applicationDirPath() + "/PlatformTestCopy.uir";
    // A copy left over from an earlier run is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestFile()), copy));
    const int panel = LoadPanel(0, "PlatformTestCopy.uir", RES_POPUP);
    QFile::remove(copy);
    EXPECT_GT(panel, 0) << LastPanelLoadError();
}

// Each case must return its expected code and set a non-empty error text. It must also add no
// top-level window and no child to main, so a failed load destroys whatever it had built.
TEST_F(PlatformTest, failedLoadsGiveTheirCodeAndLeaveNothingBehind)
{
    // The main panel gives a valid parent for the child-panel case and a child count to compare
    // against.
    const int main = Load(0, RES_MAIN);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile garbage(dir.filePath("Garbage.uir"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a panel file");
    garbage.close();
    const auto written = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    };
    QFile whole(QString::fromStdString(TestFile()));
    EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray test = whole.readAll();
    // Keeping only the first half cuts the XML off mid-document. For example, a 10000-byte file
    // keeps its first 5000 bytes.
    const std::string cutOff = written("CutOff.uir", test.left(test.size() / 2));
    const std::string notUi = written("NotUi.uir", "<widget class=\"QWidget\" name=\"X\"/>");
    const std::string noRoot = written("NoRoot.uir", "<ui version=\"4.0\"><class>X</class></ui>");
    // The literal is split in two because the hex escape would otherwise take the C as a further
    // hex digit. A lone 0xB0 byte is not valid UTF-8.
    const std::string latin1 = written("Latin1.uir", QByteArray(test).replace("Controls", "\xb0"
                                                                                          "C"));
    const std::string notAColour =
        ChangedCopy(dir, "NotAColour.uir", "<property name=\"text\"><string>Check</string>",
                    "<property name=\"textBackground\" stdset=\"0\"><string>#zz</string>"
                    "</property><property name=\"text\"><string>Check</string>");
    // Replaces the check box's whole text property with the given XML.
    const auto checkChanged = [&dir](const char* name, const QByteArray& to) {
        return ChangedCopy(dir, name, "<property name=\"text\"><string>Check</string></property>",
                           to);
    };
    const std::string unknownClass =
        ChangedCopy(dir, "UnknownClass.uir", "class=\"QCheckBox\" name=\"TCTRL_CHECK\"",
                    "class=\"QDial\" name=\"TCTRL_CHECK\"");
    const std::string unknownProperty = checkChanged(
        "UnknownProperty.uir", "<property name=\"texture\"><string>Check</string></property>");
    const std::string notAValue = checkChanged(
        "NotAValue.uir", "<property name=\"layoutDirection\"><enum>Qt::Sideways</enum></property>");
    const std::string notANumber = checkChanged(
        "NotANumber.uir", "<property name=\"maximumWidth\"><number>wide</number></property>");
    const std::string unsupported =
        checkChanged("Unsupported.uir", "<property name=\"palette\"><palette/></property>");
    const std::string twoValues = checkChanged(
        "TwoValues.uir", "<property name=\"text\"><string>A</string><string>B</string></property>");
    // Builds R, then P (resource 1), then 40 nested W widgets. The 42 closing tags close the 40 W
    // widgets plus P and R, so the XML is well formed and only the depth is wrong.
    QByteArray nested = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"R\">"
                        "<widget class=\"QWidget\" name=\"P\"><property name=\"resourceNumber\" "
                        "stdset=\"0\"><number>1</number></property>";
    for (int level = 0; level < 40; ++level)
        nested += "<widget class=\"QWidget\" name=\"W\">";
    for (int level = 0; level < 42; ++level)
        nested += "</widget>";
    const std::string tooDeep = written("TooDeep.uir", nested + "</ui>");
    // After the rename the file no longer defines MENUBAR_TFILE_TWO, which is a registered control
    // name, so loading main reports an invalid control.
    const std::string noMenuItem =
        ChangedCopy(dir, "NoMenuItem.uir", "<action name=\"MENUBAR_TFILE_TWO\">",
                    "<action name=\"MENUBAR_TFILE_SECOND\">");

    // what labels the trace; number is the resource number; parent is 0 for a top-level panel;
    // code is the expected return of LoadPanel.
    struct Case {
        const char* what;
        std::string file;
        int number;
        int parent;
        int code;
    };
    // The missing-control resource is loaded both on its own and under main, so a failure below an
    // existing panel must also leave main's children as they were. The last case gives a parent
    // handle that does not name a panel.
    const Case cases[] = {
        {"missing file", dir.filePath("NoSuch.uir").toStdString(), RES_MAIN, 0,
         UIE_RESOURCE_FILE_NOT_FOUND},
        {"missing file in the program directory", "NoSuchPanels.uir", RES_MAIN, 0,
         UIE_RESOURCE_FILE_NOT_FOUND},
        {"not a panel file", garbage.fileName().toStdString(), RES_MAIN, 0, UIE_BAD_RESOURCE},
        {"file cut off", cutOff, RES_MAIN, 0, UIE_BAD_RESOURCE},
        {"root element not <ui>", notUi, RES_MAIN, 0, UIE_BAD_RESOURCE},
        {"<ui> without a root widget", noRoot, RES_MAIN, 0, UIE_BAD_RESOURCE},
        {"not UTF-8", latin1, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"missing resource number", TestFile(), 99, 0, UIE_RESOURCE_NOT_FOUND},
        {"missing control", TestFile(), RES_MISSING_CONTROL, 0, UIE_INVALID_CONTROL},
        {"missing control, child panel", TestFile(), RES_MISSING_CONTROL, main,
         UIE_INVALID_CONTROL},
        {"missing menu item", noMenuItem, RES_MAIN, 0, UIE_INVALID_CONTROL},
        {"text background not a colour", notAColour, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"control of an unknown class", unknownClass, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"property the control does not have", unknownProperty, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"enumeration key the property does not have", notAValue, RES_CONTROLS, 0,
         UIE_BAD_RESOURCE},
        {"number that is not one", notANumber, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"value of an unsupported kind", unsupported, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"property with two values", twoValues, RES_CONTROLS, 0, UIE_BAD_RESOURCE},
        {"widgets nested deeper than any panel", tooDeep, 1, 0, UIE_BAD_RESOURCE},
        {"unknown callback", TestFile(), RES_UNKNOWN_CALLBACK, 0, UIE_UNKNOWN_CALLBACK},
        {"callback of another kind", TestFile(), RES_WRONG_CALLBACK_KIND, 0, UIE_UNKNOWN_CALLBACK},
        {"unknown parent", TestFile(), RES_PAGE, 99999, UIE_INVALID_PANEL},
    };
    // Both baselines are taken once, after every file is written, so each case is measured against
    // the same state.
    const int topLevels = TopLevelCount();
    const auto mainChildren = PanelWidget(main)->children().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On failure LoadPanel returns the error code in place of a handle.
        EXPECT_EQ(LoadPanel(c.parent, c.file, c.number), c.code);
        EXPECT_FALSE(LastPanelLoadError().empty());
        EXPECT_EQ(TopLevelCount(), topLevels);
        EXPECT_EQ(PanelWidget(main)->children().size(), mainChildren);
    }
}

// A panel's texts arrive as the file writes them: spaces around a text and
// characters beyond ASCII.
TEST_F(PlatformTest, aPanelsTextsReachItUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Leading, doubled and trailing spaces must all survive the load.
    const std::string file =
        ChangedCopy(dir, "Texts.uir", "<property name=\"text\"><string>Check</string>",
                    "<property name=\"text\"><string>  Check  it </string>");
    // The title is written as a two-byte UTF-8 sequence and must read back as the same text.
    const std::string titled = ChangedCopy(dir, "Titled.uir", "<string>Controls</string>",
                                           "<string>Temp \xc2\xb0"
                                           "C</string>");
    // A text of whitespace only is empty, as in Qt Designer, unless it is
    // written as character references.
    const std::string referenced =
        ChangedCopy(dir, "Referenced.uir", "<property name=\"text\"><string>Check</string>",
                    "<property name=\"text\"><string>&#32;&#9;</string>");
    const int spaces = LoadPanel(0, file, RES_CONTROLS);
    const int degrees = LoadPanel(0, titled, RES_CONTROLS);
    const int references = LoadPanel(0, referenced, RES_CONTROLS);
    ASSERT_GT(spaces, 0) << LastPanelLoadError();
    ASSERT_GT(degrees, 0) << LastPanelLoadError();
    ASSERT_GT(references, 0) << LastPanelLoadError();
    EXPECT_EQ(ControlWidget(spaces, TCTRL_CHECK)->property("text").toString(), "  Check  it ");
    EXPECT_EQ(ControlWidget(references, TCTRL_CHECK)->property("text").toString(), " \t");
    EXPECT_EQ(PanelWidget(degrees)->windowTitle(), QString::fromUtf8("Temp \xc2\xb0"
                                                                     "C"));
}

// Files read ahead on a thread of their own are what the loads find; a file
// changed after it was read ahead is read again.
TEST_F(PlatformTest, preloadedFilesAreReadAgainWhenChanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file =
        ChangedCopy(dir, "Early.uir", "<property name=\"text\"><string>Check</string>",
                    "<property name=\"text\"><string>Read ahead</string>");
    {
        // Early.uir is read ahead while the panel loads. Listing Missing.uir, which does not
        // exist, must not stop that load from finding the read-ahead text. The block ends this
        // preload's lifetime before the second one starts.
        const PanelFilePreload preload(dir.path().toStdString(), {"Early.uir", "Missing.uir"});
        const int early = LoadPanel(0, file, RES_CONTROLS);
        ASSERT_GT(early, 0) << LastPanelLoadError();
        EXPECT_EQ(ControlWidget(early, TCTRL_CHECK)->property("text").toString(), "Read ahead");
    }
    // The second preload is started before the file is rewritten. The load that follows must see
    // "Changed since", not the contents that were read ahead.
    const PanelFilePreload again(dir.path().toStdString(), {"Early.uir"});
    ChangedCopy(dir, "Early.uir", "<property name=\"text\"><string>Check</string>",
                "<property name=\"text\"><string>Changed since</string>");
    const int changed = LoadPanel(0, file, RES_CONTROLS);
    ASSERT_GT(changed, 0) << LastPanelLoadError();
    EXPECT_EQ(ControlWidget(changed, TCTRL_CHECK)->property("text").toString(), "Changed since");
}

// A control's text background may be given in the file, as the attribute sets it.
TEST_F(PlatformTest, textBackgroundFromTheFileIsTheControlsAttribute)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file =
        ChangedCopy(dir, "Background.uir", "<property name=\"text\"><string>Check</string>",
                    "<property name=\"textBackground\" stdset=\"0\"><string>#a0b0c0</string>"
                    "</property><property name=\"text\"><string>Check</string>");
    const int panel = LoadPanel(0, file, RES_CONTROLS);
    ASSERT_GT(panel, 0) << LastPanelLoadError();
    int colour = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, TCTRL_CHECK, ATTR_TEXT_BGCOLOR, colour), UIE_NO_ERROR);
    // "#a0b0c0" reads back packed as 0xRRGGBB: red 0xA0, green 0xB0, blue 0xC0.
    EXPECT_EQ(colour, 0xA0B0C0);
}

// A displayed child shows only while every panel above it shows. Discarding the top panel destroys
// the whole tree and invalidates every handle in it.
TEST_F(PlatformTest, childShowsOnlyWhileItsParentShowsAndIsDiscardedWithIt)
{
    const int main = Load(0, RES_MAIN);
    const int page = Load(main, RES_PAGE);
    const int child = Load(page, RES_CHILD);
    ASSERT_GT(child, 0);
    // Displaying page and child while main is hidden succeeds, but neither becomes visible until
    // main is displayed.
    EXPECT_EQ(DisplayPanel(page), UIE_NO_ERROR);
    EXPECT_EQ(DisplayPanel(child), UIE_NO_ERROR);
    EXPECT_FALSE(PanelWidget(page)->isVisible());

    DisplayPanel(main);
    EXPECT_TRUE(PanelWidget(page)->isVisible());
    EXPECT_TRUE(PanelWidget(child)->isVisible());

    HidePanel(page);
    EXPECT_FALSE(PanelWidget(child)->isVisible());
    DisplayPanel(page);
    EXPECT_TRUE(PanelWidget(child)->isVisible());

    HidePanel(main);
    EXPECT_FALSE(PanelWidget(page)->isVisible());
    int visible = 0;
    EXPECT_EQ(GetPanelAttribute(page, ATTR_VISIBLE, visible), UIE_NO_ERROR);
    // ATTR_VISIBLE reports whether the panel is displayed, not whether it is shown on screen, so
    // page still reads 1 while main is hidden.
    EXPECT_EQ(visible, 1); // still displayed: it shows again with its parent

    // The QPointer becomes null when the widget is deleted, which proves DiscardPanel deleted the
    // child before it returned.
    const QPointer<QWidget> childWidget = PanelWidget(child);
    EXPECT_EQ(DiscardPanel(main), UIE_NO_ERROR);
    EXPECT_TRUE(childWidget.isNull());
    EXPECT_EQ(DisplayPanel(page), UIE_INVALID_PANEL);
    EXPECT_EQ(PanelWidget(child), nullptr);
    EXPECT_EQ(SetCtrlVal(page, TPAGE_CAPTION, "x"), UIE_INVALID_PANEL);
    // A discarded handle is invalid for every later call, including a second discard.
    EXPECT_EQ(DiscardPanel(main), UIE_INVALID_PANEL);
}

TEST_F(PlatformTest, panelTitleGeometryAndZoomReadBackAsSet)
{
    const int main = Load(0, RES_MAIN);
    const int page = Load(main, RES_PAGE);
    std::string title;
    EXPECT_EQ(SetPanelAttribute(main, ATTR_TITLE, std::string("Quarvel V5.0")), UIE_NO_ERROR);
    EXPECT_EQ(GetPanelAttribute(main, ATTR_TITLE, title), UIE_NO_ERROR);
    EXPECT_EQ(title, "Quarvel V5.0");

    const std::pair<int, int> geometry[] = {
        {ATTR_LEFT, 40}, {ATTR_TOP, 50}, {ATTR_WIDTH, 500}, {ATTR_HEIGHT, 350}};
    for (const auto& [attribute, value] : geometry)
        EXPECT_EQ(SetPanelAttribute(main, attribute, value), UIE_NO_ERROR);
    DisplayPanel(main);
    // Pending events are processed after showing, so the reads that follow see the geometry after
    // the window has been shown.
    QCoreApplication::processEvents();
    for (const auto& [attribute, value] : geometry) {
        int read = -1;
        EXPECT_EQ(GetPanelAttribute(main, attribute, read), UIE_NO_ERROR);
        EXPECT_EQ(read, value) << "attribute " << attribute;
    }

    // The menu bar keeps spanning the main panel.
    EXPECT_EQ(SetPanelSize(main, 548, 790), UIE_NO_ERROR);
    int width = 0;
    GetPanelAttribute(main, ATTR_WIDTH, width);
    EXPECT_EQ(width, 790);
    EXPECT_EQ(PanelWidget(main)->findChild<QMenuBar*>()->width(), 790);
    // ... and stays in it: no desktop's global menu bar takes it.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    EXPECT_FALSE(PanelWidget(main)->findChild<QMenuBar*>()->isNativeMenuBar());

    // The arguments are top then left. A child panel's position is relative to its parent, so the
    // page's top-left is (0, 22) inside main.
    EXPECT_EQ(SetPanelPos(page, 22, 0), UIE_NO_ERROR);
    EXPECT_EQ(PanelWidget(page)->geometry().topLeft(), QPoint(0, 22));
    EXPECT_EQ(SetPanelPos(page, VAL_AUTO_CENTER, VAL_AUTO_CENTER), UIE_NO_ERROR);
    // Centring a child uses its parent's rectangle, not the screen.
    EXPECT_EQ(PanelWidget(page)->geometry().center(), PanelWidget(main)->rect().center());
    EXPECT_EQ(SetPanelPos(main, VAL_AUTO_CENTER, VAL_AUTO_CENTER), UIE_NO_ERROR);
    const QRect screen = PanelWidget(main)->screen()->availableGeometry();
    int left = 0;
    GetPanelAttribute(main, ATTR_LEFT, left);
    // A top-level panel is centred in its screen's available area. For example, a 1920-wide area
    // starting at 0 gives (1920 - 790) / 2 = 565.
    EXPECT_EQ(left, screen.left() + (screen.width() - 790) / 2);

    int zoom = -1;
    // Maximizing and then returning to no zoom must each read back as the value that was set.
    EXPECT_EQ(SetPanelAttribute(main, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE), UIE_NO_ERROR);
    GetPanelAttribute(main, ATTR_WINDOW_ZOOM, zoom);
    EXPECT_EQ(zoom, VAL_MAXIMIZE);
    EXPECT_EQ(SetPanelAttribute(main, ATTR_WINDOW_ZOOM, VAL_NO_ZOOM), UIE_NO_ERROR);
    GetPanelAttribute(main, ATTR_WINDOW_ZOOM, zoom);
    EXPECT_EQ(zoom, VAL_NO_ZOOM);
}
