// Beside the main panel's own menus: Help > About with the version and the
// folders in use, and the first-start line that stays while no sensor is enabled.
#include "app/help_menu.h"
#include "app/startup.h"
#include "core/runtime/program_layout.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/status_line.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramLayout layout;
        layout.resourceDirectory = QCoreApplication::applicationDirPath().toStdString();
        layout.programDirectory = directory_.path().toStdString();
        ASSERT_EQ(StartQuarvel(layout), 1);
    }
    void TearDown() override
    {
        ShutDownQuarvel();
        ResetProgramLayout();
    }
    QWidget* window() const { return PanelWidget(Panels().mainPanel); }
    QTemporaryDir directory_;
};
} // namespace

TEST_F(HelpMenuTest, aboutSitsInItsOwnHelpMenuAndNamesVersionAndFolders)
{
    auto* bar = window()->findChild<QMenuBar*>(QStringLiteral("MENUBAR"));
    ASSERT_NE(bar, nullptr);
    const int menusBefore = static_cast<int>(bar->actions().size());
    InstallHelpMenu(false);
    ASSERT_EQ(bar->actions().size(), menusBefore + 1);
    QAction* last = bar->actions().back();
    EXPECT_EQ(last->text(), QStringLiteral("&Help"));
    ASSERT_NE(last->menu(), nullptr);
    EXPECT_EQ(last->menu()->actions().front()->text(), QStringLiteral("&About Quarvel"));

    const QString text = AboutText();
    EXPECT_TRUE(text.contains(QStringLiteral("Quarvel V5.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("quarvel 5.0")));
    EXPECT_TRUE(text.contains(directory_.path()));
    EXPECT_TRUE(text.contains(QCoreApplication::applicationDirPath()));
    for (const char* file : {"StartupFile.cfg", "PanelSettings.cfg", "pwprt.zip", "ComPorts.cfg",
                             "Installation.cfg", "Options.cfg", "Publishing.cfg"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(file))) << file;
}

TEST_F(HelpMenuTest, theFirstStartLineShowsUntilASensorIsEnabled)
{
    InstallFirstStartHint();
    auto* hint = window()->findChild<QLabel*>(QStringLiteral("FIRST_START_HINT"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Configure > Sensor configuration")));
    // Along the bottom edge, above the status line.
    EXPECT_EQ(hint->geometry().bottom(), window()->height() - StatusLineHeight() - 1);

    const int slot3 = Panels().sensorSlot[3];
    SetCtrlVal(slot3, SLOTP_ENABLE, 1);
    EXPECT_FALSE(hint->isVisible());
    SetCtrlVal(slot3, SLOTP_ENABLE, 0);
    EXPECT_TRUE(hint->isVisible());

    // It follows the window's size.
    window()->resize(900, 600);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(hint->width(), 900);
}

// About may be chosen during a recording run, which goes on while the box is
// open: the box shows without the call waiting for it to be read.
TEST_F(HelpMenuTest, aboutShowsWithoutWaitingToBeRead)
{
    ShowAboutBox();
    auto* box = window()->findChild<QMessageBox*>(QStringLiteral("ABOUT_BOX"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), AboutText());
    box->accept();
}
