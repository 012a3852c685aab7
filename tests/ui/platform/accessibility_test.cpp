// What panels and displays expose to assistive technology, and operator
// changes that arrive through it (accessibility actions), on real widgets.
#include "platform_fixture.h"
#include "ui/platform/announcements.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QAccessibleInterface* Accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The accessibility toggle action, as a screen reader's user gives it.
void ToggleThroughAccessibility(QWidget* widget)
{
    QAccessibleActionInterface* actions = Accessible(widget)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

QString AccessibleText(QWidget* widget)
{
    QAccessibleTextInterface* text = Accessible(widget)->textInterface();
    return text == nullptr ? QStringLiteral("<no text interface>") : text->text(0, -1);
}

} // namespace

TEST_F(PlatformTest, displaysReadAsTheirRoleAndTheWholeTextTheyShow)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    auto* status = static_cast<QLabel*>(ControlWidget(p, TCTRL_STATUS));
    auto* numeric = static_cast<QLabel*>(ControlWidget(p, TCTRL_NUMERIC));

    SetCtrlVal(p, TCTRL_NUMERIC, 421);
    SetCtrlVal(p, TCTRL_STATUS, "TRY");
    EXPECT_EQ(Accessible(numeric)->text(QAccessible::Name), "numeric display");
    EXPECT_EQ(Accessible(numeric)->text(QAccessible::Value), "421");
    EXPECT_EQ(AccessibleText(numeric), "421");
    ASSERT_NE(Accessible(numeric)->valueInterface(), nullptr);
    EXPECT_EQ(Accessible(numeric)->valueInterface()->currentValue().toDouble(), 421.0);
    EXPECT_EQ(Accessible(status)->text(QAccessible::Name), "status display");
    EXPECT_EQ(AccessibleText(status), "TRY");
    EXPECT_EQ(Accessible(status)->valueInterface(), nullptr); // a text, not a number
    EXPECT_EQ(Accessible(status)->role(), QAccessible::StaticText);
}

TEST_F(PlatformTest, displayTooNarrowKeepsTheStartAndGivesTheWholeTextElsewhere)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    auto* status = static_cast<QLabel*>(ControlWidget(p, TCTRL_STATUS));
    const std::string whole = "Cooling water pump number 1 in hall B next to the main entrance!!";

    SetCtrlVal(p, TCTRL_STATUS, whole);
    const QString shown = status->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(QString::fromStdString(whole).startsWith(shown.chopped(1)));
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());
    EXPECT_EQ(status->toolTip().toStdString(), whole);
    EXPECT_EQ(AccessibleText(status).toStdString(), whole);
    std::string read;
    GetCtrlVal(p, TCTRL_STATUS, read); // the program reads what it wrote
    EXPECT_EQ(read, whole);

    // A tool tip that other code gives (a note on the value) stays below the whole text.
    status->setToolTip(QStringLiteral("3 s old"));
    EXPECT_EQ(status->toolTip().toStdString(), whole + "\n3 s old");
    // Widened, the display shows it all; the note is then the whole tool tip.
    status->resize(2000, status->height());
    EXPECT_EQ(status->text().toStdString(), whole);
    EXPECT_EQ(status->toolTip(), "3 s old");
    SetCtrlVal(p, TCTRL_STATUS, "TRY");
    EXPECT_EQ(status->toolTip(), "3 s old");
}

TEST_F(PlatformTest, panelsAreExposedAsWindowDialogOrPane)
{
    const int main = Load(0, RES_MAIN);
    const int page = Load(main, RES_PAGE);
    const int popup = Load(0, RES_POPUP);
    EXPECT_EQ(Accessible(PanelWidget(main))->role(), QAccessible::Window);
    EXPECT_EQ(Accessible(PanelWidget(page))->role(), QAccessible::Pane);
    EXPECT_EQ(Accessible(PanelWidget(popup))->role(), QAccessible::Dialog);
}

// A check box commits once per change by the operator, whatever the device,
// and never when the program sets it.
TEST_F(PlatformTest, checkBoxCommitsOncePerOperatorChangeWhateverTheDevice)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    auto* box = static_cast<QCheckBox*>(ControlWidget(p, TCTRL_CHECK));
    QAccessibleActionInterface* actions = Accessible(box)->actionInterface();
    ASSERT_NE(actions, nullptr);
    const struct {
        const char* device;
        std::function<void()> change;
    } devices[] = {
        {"accessibility toggle",
         [&] { actions->doAction(QAccessibleActionInterface::toggleAction()); }},
        {"accessibility press",
         [&] {
             actions->doAction(QAccessibleActionInterface::pressAction());
             QTest::qWait(250); // the press is an animated click
         }},
        {"mouse", [&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10)); }},
        {"keyboard",
         [&] {
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Space);
         }},
    };
    for (const auto& device : devices) {
        Events().clear();
        const bool before = box->isChecked();
        device.change();
        EXPECT_NE(box->isChecked(), before) << device.device;
        EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_CHECK, EVENT_COMMIT), 1) << device.device;
    }
    Events().clear();
    SetCtrlVal(p, TCTRL_CHECK, 1);
    SetCtrlVal(p, TCTRL_CHECK, 0);
    EXPECT_TRUE(Events().empty());
}

// While a modal pop-up is up, accessibility actions reach neither the
// controls of other panels nor the menus.
TEST_F(PlatformTest, modalPopupHoldsOffAccessibilityActions)
{
    const int main = Load(0, RES_MAIN);
    const int controls = Load(0, RES_CONTROLS);
    const int popup = Load(0, RES_POPUP);
    DisplayPanel(main);
    DisplayPanel(controls);
    auto* box = static_cast<QCheckBox*>(ControlWidget(controls, TCTRL_CHECK));
    QAction* item = MenuItemAction(GetPanelMenuBar(main), MENUBAR_TFILE_ONE);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(InstallPopup(popup), 0);

    ToggleThroughAccessibility(box);
    item->trigger();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(Events().empty());

    RemovePopup(popup);
    ToggleThroughAccessibility(box);
    item->trigger();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_CHECK, EVENT_COMMIT), 1);
    EXPECT_EQ(Count(UiEventRecord::Menu, MENUBAR_TFILE_ONE, main), 1);
}

// Warnings carry the warning icon; every box is wide enough for its title and
// offers no minimise or maximise button.
TEST_F(PlatformTest, messageBoxesFitTheirTitleAndWarnWithTheWarningIcon)
{
    const struct {
        const char* title;
        QMessageBox::Icon icon;
    } cases[] = {{"ATTENTION!", QMessageBox::Warning},
                 {"INFO!", QMessageBox::Information},
                 {"Info!", QMessageBox::Information},
                 {"ERROR", QMessageBox::Critical}};
    for (const auto& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int width = 0;
        int titleWidth = 0;
        Qt::WindowFlags flags;
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            flags = box->windowFlags();
            box->button(QMessageBox::Ok)->click();
        });
        MessagePopup(c.title, "x");
        EXPECT_EQ(icon, c.icon) << c.title;
        EXPECT_GT(width, titleWidth + 100) << c.title;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << c.title;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << c.title;
    }
}

// An announcement is a notification object of the main window, shown with
// the text as its name at once; a flood that follows is said once, after the
// gap, in one sentence. (The events it raises on the bus are checked by the
// accessibility bus test: offscreen, Qt sends none.)
TEST_F(PlatformTest, announcementsAreNotificationsAndAFloodIsSaidOnce)
{
    const int p = Load(0, RES_MAIN);
    DisplayPanel(p);
    ResetAnnouncements();

    Announce(QStringLiteral("Sensor 1: FAILURE"));
    EXPECT_EQ(LastAnnouncement(), "Sensor 1: FAILURE");
    auto* notification = PanelWidget(p)->findChild<QWidget*>(QStringLiteral("ANNOUNCEMENT"));
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->isVisible());
    EXPECT_EQ(Accessible(notification)->role(), QAccessible::Notification);
    EXPECT_EQ(Accessible(notification)->text(QAccessible::Name), "Sensor 1: FAILURE");

    for (int n = 2; n <= 50; ++n)
        Announce(QStringLiteral("Sensor %1: FAILURE").arg(n % 8 + 1));
    Announce(QStringLiteral("Sensor 3: FAILURE"));      // waiting already
    EXPECT_EQ(LastAnnouncement(), "Sensor 1: FAILURE"); // nothing more within the gap
    QTest::qWait(kAnnouncementGapMs + 300);
    const QString flood = "Sensor 3: FAILURE. Sensor 4: FAILURE. Sensor 5: FAILURE. And 5 more.";
    EXPECT_EQ(LastAnnouncement(), flood);
    EXPECT_EQ(Accessible(notification)->text(QAccessible::Name), flood);
}
