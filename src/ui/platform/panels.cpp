// Showing, hiding and discarding panels; the widgets behind handles.
#include "ui/platform/layout_scale.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_state.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

// Depth first: the panel, then each child's subtree. A handle with no record is still listed but
// not descended, so it is still taken off the pop-up stack.
void CollectTree(int panel, std::vector<int>& out)
{
    out.push_back(panel);
    const uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return;
    for (int child : p->children)
        CollectTree(child, out);
}

} // namespace

int DisplayPanel(int panel)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    const uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    // A child panel's widget shows only while its parent's does.
    p->widget->show();
    p->widget->raise();
    // While pop-ups are up, only the topmost may take the activation.
    const std::vector<int>& popups = uip::PopupStack();
    // Only top-level panels are activated. With pop-ups [5, 7], showing 5 raises it but leaves 7
    // active; showing 7 activates it.
    if (p->parent == 0 && (popups.empty() || popups.back() == panel))
        p->widget->activateWindow();
    return UIE_NO_ERROR;
}

int HidePanel(int panel)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    const uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    // An installed pop-up is hidden through RemovePopup, so it also leaves the stack, loses its
    // modality and fixed size, and focus goes back to the window below.
    if (uip::IsInstalledPopup(panel))
        return RemovePopup(panel);
    p->widget->hide();
    return UIE_NO_ERROR;
}

int DiscardPanel(int panel)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    // Taken before the loop, because erasing the record destroys what p points to.
    QWidget* widget = p->widget;
    // The parent stops listing this handle, so a later discard of the parent does not reach it
    // again.
    if (uip::Panel* parent = uip::FindPanel(p->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), panel), siblings.end());
    }
    std::vector<int> doomed;
    CollectTree(panel, doomed);
    auto& popups = uip::PopupStack();
    // Each panel of the subtree leaves the pop-up stack, has its timers stopped, and has its menu
    // bar and panel records erased. The widget is disposed of once, at the root, because child
    // panels' widgets are its descendants.
    for (int handle : doomed) {
        popups.erase(std::remove(popups.begin(), popups.end(), handle), popups.end());
        const auto it = uip::Panels().find(handle);
        if (it == uip::Panels().end())
            continue;
        for (auto& [id, control] : it->second.controls) {
            if (!control.timer.isNull())
                control.timer->stop();
        }
        uip::MenuBars().erase(it->second.menuBar);
        uip::Panels().erase(it);
    }
    uip::DisposeWidget(widget);
    return UIE_NO_ERROR;
}

int GetPanelMenuBar(int panel)
{
    const uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    // The handle in the record need not name a menu bar, for example when the panel was loaded
    // without one.
    if (uip::FindMenuBar(p->menuBar) == nullptr)
        return UIE_INVALID_MENU;
    return p->menuBar;
}

int GetPanelMenuBarHeight(int panel)
{
    const uip::Panel* p = uip::FindPanel(panel);
    const uip::MenuBar* mb = p == nullptr ? nullptr : uip::FindMenuBar(p->menuBar);
    const QMenuBar* bar = mb == nullptr ? nullptr : mb->bar.data();
    // The bar's bottom edge in design units, so a bar not at the top counts its offset. The result
    // is 0 when the panel, the record or the bar is gone.
    return bar == nullptr ? 0 : uip::DesignLength(bar->y() + bar->height());
}

QWidget* PanelWidget(int panel)
{
    const uip::Panel* p = uip::FindPanel(panel);
    return p == nullptr ? nullptr : p->widget.data();
}

QVariant PanelFileProperty(const QObject* object, const char* name)
{
    // Only dynamic properties are searched, so a built-in Qt property of the same name is never
    // returned. An absent name gives an invalid QVariant, whose toString is empty.
    for (const QByteArray& given : object->dynamicPropertyNames()) {
        if (given == name)
            return object->property(name);
    }
    return {};
}

QWidget* ControlWidget(int panel, int control)
{
    const uip::Control* c = uip::FindControl(panel, control);
    return c == nullptr ? nullptr : c->widget.data();
}

QAction* MenuItemAction(int menuBar, int menuItem)
{
    const uip::MenuBar* mb = uip::FindMenuBar(menuBar);
    if (mb == nullptr)
        return nullptr;
    const auto it = mb->entries.find(menuItem);
    if (it == mb->entries.end() || it->second.isNull())
        return nullptr;
    // A menu entry may be a QMenu. Its menuAction stands in for it, so callers always get a
    // QAction.
    if (auto* menu = qobject_cast<QMenu*>(it->second.data()))
        return menu->menuAction();
    return qobject_cast<QAction*>(it->second.data());
}

void DiscardAllPanels()
{
    // Each call removes the topmost pop-up, so the loop ends once the stack is empty.
    while (!uip::PopupStack().empty())
        RemovePopup(0);
    // Roots are collected first because DiscardPanel erases from Panels() while it runs.
    // Discarding a root takes its subtree with it, so no child is discarded twice.
    std::vector<int> roots;
    for (const auto& [handle, panel] : uip::Panels())
        if (uip::FindPanel(panel.parent) == nullptr)
            roots.push_back(handle);
    for (int handle : roots)
        DiscardPanel(handle);
    uip::Panels().clear();
    uip::MenuBars().clear();
    SetWaitCursor(0);
}
