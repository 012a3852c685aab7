/*
 * Loads the program's real panel set for a widget test and takes it down again. SetUp runs in this
 * order: state reset, control name and callback registration, panel load, menu bar lookup, layout
 * and idle menu state, then program directory and seams. TearDown undoes these in reverse. Its
 * seams go first and its remembered menu state goes last. The free helpers act on the loaded
 * panels as an operator would.
 */
#include "support/panel_set_fixture.h"

#include "app/panel_set.h"
#include "app/program_seams.h"
#include "app/program_state.h"
#include "ui/callback_table.h"
#include "ui/menu_state.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

void PanelSetFixture::SetUp()
{
    ResetProgramState();
    RegisterQuarvelControlNames();
    RegisterQuarvelCallbacks();
    // A failed ASSERT returns from SetUp, so the steps after it are not done for that test.
    ASSERT_EQ(LoadPanelSet(), 1);
    Panels().menuBar = GetPanelMenuBar(Panels().mainPanel);
    ASSERT_GT(Panels().menuBar, 0);
    InitPanelLayout();
    ResetRememberedMenuState();
    SetIdleMenuState();
    SetProgramDirectory(QCoreApplication::applicationDirPath().toStdString());
    InstallProgramSeams();
}

void PanelSetFixture::TearDown()
{
    // Seams come out first, the reverse of SetUp, before the state and panels they reach are
    // cleared.
    RemoveProgramSeams();
    ResetProgramState();
    DiscardAllPanels();
    Panels() = PanelRegistry{};
    ResetRememberedMenuState();
}

void ChooseMenuItem(int menuItem)
{
    QAction* action = MenuItemAction(Panels().menuBar, menuItem);
    // A menu item without an action stops the helper instead of dereferencing null.
    ASSERT_NE(action, nullptr) << "menu item " << menuItem;
    action->trigger();
}

void RightDoubleClick(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    // The point (10, 10) is in the widget's own coordinates; its global position is derived from
    // it.
    const QPointF inside(10, 10);
    QMouseEvent event(QEvent::MouseButtonDblClick, inside, widget->mapToGlobal(inside),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

std::vector<int> PanelSetFixture::AllPanels()
{
    const PanelRegistry& r = Panels();
    std::vector<int> all = {r.mainPanel,  r.sensorConfig,    r.productParameter, r.outputFile,
                            r.recordMode, r.connectionSetup, r.passwordEntry,    r.changePassword};
    // Slots 1 to 8, three panels each, after the eight single panels.
    for (int slot = 1; slot <= 8; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        all.insert(all.end(), {r.sensorDisplay[i], r.sensorSummary[i], r.sensorSlot[i]});
    }
    return all;
}
