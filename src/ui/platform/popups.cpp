// Modal pop-ups: a stack of application-modal panel windows.
#include "ui/platform/ui_state.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// A modal pop-up has a title and a close box; it is neither minimised nor maximised.
constexpr Qt::WindowFlags kPopupFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The window a new pop-up belongs to: the pop-up below it, else the visible
// main window (the first visible top-level panel); nullptr when there is none.
QWidget* OwnerOf(const QWidget* popup)
{
    const std::vector<int>& stack = uip::PopupStack();
    if (!stack.empty()) {
        const uip::Panel* below = uip::FindPanel(stack.back());
        if (below != nullptr && below->widget != nullptr)
            return below->widget;
    }
    for (const auto& [handle, panel] : uip::Panels()) {
        QWidget* w = panel.widget.data();
        if (panel.parent == 0 && w != nullptr && w != popup && w->isVisible())
            return w;
    }
    return nullptr;
}

// Centred over its owner (or the screen), and kept above it by the window manager.
void PlaceOverOwner(QWidget* popup, QWidget* owner, bool centre)
{
    if (owner != nullptr) {
        popup->winId(); // the native window, to name its transient parent
        if (popup->windowHandle() != nullptr && owner->windowHandle() != nullptr)
            popup->windowHandle()->setTransientParent(owner->windowHandle());
    }
    if (!centre)
        return;
    QRect area;
    if (owner != nullptr) {
        area = owner->geometry();
    } else {
        const QScreen* screen =
            popup->screen() != nullptr ? popup->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        area = screen->availableGeometry();
    }
    QRect geometry = popup->geometry();
    geometry.moveCenter(area.center());
    popup->setGeometry(geometry);
}

} // namespace

namespace uip {

bool IsInstalledPopup(int panel)
{
    const std::vector<int>& stack = PopupStack();
    return std::find(stack.begin(), stack.end(), panel) != stack.end();
}

QWidget* DialogOwner()
{
    const std::vector<int>& stack = PopupStack();
    if (!stack.empty()) {
        if (const Panel* top = FindPanel(stack.back()))
            return top->widget;
    }
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Not active (yet): over the main window all the same, not in the screen's middle.
    return OwnerOf(nullptr);
}

} // namespace uip

int InstallPopup(int panel)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    uip::Panel* p = uip::FindPanel(panel);
    QWidget* w = p == nullptr ? nullptr : p->widget.data();
    if (w == nullptr || p->parent != 0)
        return UIE_INVALID_PANEL;
    if (!uip::IsInstalledPopup(panel)) {
        w->hide(); // modality and window type change only while hidden
        if (w->windowFlags() != kPopupFlags) {
            const QRect geometry = w->geometry();
            w->setWindowFlags(kPopupFlags);
            w->setGeometry(geometry);
        }
        // Its size is that of its layout: a window manager that ignores the
        // flags above still offers no maximise button for a fixed size.
        w->setFixedSize(w->size());
        QWidget* owner = OwnerOf(w);
        PlaceOverOwner(w, owner, !p->placedByProgram);
        // Focus goes back where it came from when the pop-up is removed.
        QWidget* active = QApplication::activeWindow();
        p->opener = active != nullptr && active != w ? active : owner;
        w->setWindowModality(Qt::ApplicationModal);
        uip::PopupStack().push_back(panel);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return UIE_NO_ERROR;
}

int RemovePopup(int panelOrZero)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    std::vector<int>& stack = uip::PopupStack();
    if (stack.empty())
        return UIE_NO_POPUP;
    const int panel = panelOrZero == 0 ? stack.back() : panelOrZero;
    const auto it = std::find(stack.begin(), stack.end(), panel);
    if (it == stack.end())
        return UIE_NO_POPUP;
    stack.erase(it);
    QPointer<QWidget> opener;
    if (uip::Panel* p = uip::FindPanel(panel)) {
        opener = p->opener;
        p->opener = nullptr;
        p->widget->hide();
        p->widget->setWindowModality(Qt::NonModal);
        p->widget->setMinimumSize(0, 0);
        p->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // The window below takes the focus back: the pop-up still up, else the
    // window the pop-up was opened over. Left to the window manager, the
    // focus may go to no window at all when a message box closed just before
    // (it may still hand it to the pop-up being hidden).
    QWidget* back = opener.data();
    if (!stack.empty()) {
        const uip::Panel* top = uip::FindPanel(stack.back());
        back = top != nullptr ? top->widget.data() : nullptr;
    }
    if (back != nullptr && back->isVisible()) {
        back->raise();
        back->activateWindow();
    }
    return UIE_NO_ERROR;
}
