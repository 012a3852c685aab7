#include "support/panel_set_fixture.h"

#include "shell/callback_table.h"
#include "shell/menu_state.h"
#include "shell/panel_ids.h"
#include "shell/panel_set.h"
#include "shell/platform/ui_access.h"
#include "shell/platform/ui_platform.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

void PanelSetFixture::SetUp()
{
    RegisterQuarvelControlNames();
    RegisterQuarvelCallbacks();
    ASSERT_EQ(LoadPanelSet(), 1);
    Panels().menuBar = GetPanelMenuBar(Panels().mainPanel);
    ASSERT_GT(Panels().menuBar, 0);
    InitPanelLayout();
    ResetRememberedMenuState();
    SetIdleMenuState();
    SetProgramDirectory(QCoreApplication::applicationDirPath().toStdString());
}

void PanelSetFixture::TearDown()
{
    DiscardAllPanels();
    Panels() = PanelRegistry{};
    ResetRememberedMenuState();
}

void ChooseMenuItem(int menuItem)
{
    QAction* action = MenuItemAction(Panels().menuBar, menuItem);
    ASSERT_NE(action, nullptr) << "menu item " << menuItem;
    action->trigger();
}

void RightDoubleClick(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    const QPointF inside(10, 10);
    QMouseEvent event(QEvent::MouseButtonDblClick, inside, widget->mapToGlobal(inside),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
