// Menu bar attributes: a dimmed menu cannot be opened, a dimmed item cannot be
// chosen (the dispatch in ui_events.cpp also refuses items of a dimmed menu).
#include "ui/platform/ui_state.h"

#include <QAction>
#include <QMenu>

namespace {

// The action that carries the dimmed state of a menu or of an item.
QAction* ActionOf(int menuBar, int menuOrItem, int& rc)
{
    const uip::MenuBar* mb = uip::FindMenuBar(menuBar);
    rc = UIE_INVALID_MENU;
    if (mb == nullptr)
        return nullptr;
    const auto it = mb->entries.find(menuOrItem);
    if (it == mb->entries.end() || it->second.isNull())
        return nullptr;
    if (auto* menu = qobject_cast<QMenu*>(it->second.data()))
        return menu->menuAction();
    return qobject_cast<QAction*>(it->second.data());
}

} // namespace

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int value)
{
    int rc = 0;
    QAction* action = ActionOf(menuBar, menuOrItem, rc);
    if (action == nullptr)
        return rc;
    if (attribute != ATTR_DIMMED)
        return UIE_INVALID_ATTRIBUTE;
    const uip::CodeChange change;
    action->setEnabled(value == 0);
    return UIE_NO_ERROR;
}

int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int& value)
{
    int rc = 0;
    const QAction* action = ActionOf(menuBar, menuOrItem, rc);
    if (action == nullptr)
        return rc;
    if (attribute != ATTR_DIMMED)
        return UIE_INVALID_ATTRIBUTE;
    value = action->isEnabled() ? 0 : 1;
    return UIE_NO_ERROR;
}
