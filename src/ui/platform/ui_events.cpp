// Operator events of panels and controls, turned into callback events:
// close box, Escape on a pop-up, right clicks, right double clicks, commits,
// timer ticks and menu commands.
#include "ui/platform/ui_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

namespace uip {
namespace {

const char* const kPanelHandle = "quarvelPanelHandle";
const char* const kCtrlPanel = "quarvelCtrlPanel";
const char* const kCtrlId = "quarvelCtrlId";

class PanelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close: {
            // The close box never closes a panel by itself: the panel callback decides.
            event->ignore();
            FirePanelEvent(watched->property(kPanelHandle).toInt(), EVENT_CLOSE);
            return true;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int panel = watched->property(kPanelHandle).toInt();
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                IsInstalledPopup(panel)) {
                FirePanelEvent(panel, EVENT_CLOSE);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int panel = watched->property(kPanelHandle).toInt();
            const Panel* p = FindPanel(panel);
            // Without a callback of its own the panel lets the event go on to its parent panel.
            if (mouse->button() != Qt::RightButton || p == nullptr || p->callback == nullptr)
                return false;
            event->accept();
            FirePanelEvent(panel, EVENT_RIGHT_DOUBLE_CLICK);
            return true;
        }
        case QEvent::Show:
            if (static_cast<QWidget*>(watched)->isWindow())
                KeepTitleBarOnScreen(static_cast<QWidget*>(watched));
            return false;
        case QEvent::Resize: {
            const Panel* p = FindPanel(watched->property(kPanelHandle).toInt());
            const MenuBar* mb = p == nullptr ? nullptr : FindMenuBar(p->menuBar);
            QMenuBar* bar = mb == nullptr ? nullptr : mb->bar.data();
            if (bar != nullptr) {
                const auto* widget = static_cast<QWidget*>(watched);
                bar->setGeometry(0, 0, widget->width(), bar->height());
            }
            return false;
        }
        default: return false;
        }
    }
};

// The control (or the part of it, like the text part of a spin box) that an event came to.
bool ControlOf(QObject* watched, int& panel, int& control)
{
    for (QObject* o = watched; o != nullptr; o = o->parent()) {
        const QVariant id = o->property(kCtrlId);
        if (id.isValid()) {
            panel = o->property(kCtrlPanel).toInt();
            control = id.toInt();
            return true;
        }
    }
    return false;
}

// The text part of a text field or combo box control.
QLineEdit* EntryOf(int panel, int control)
{
    const Control* c = FindControl(panel, control);
    if (c == nullptr)
        return nullptr;
    if (c->kind == Kind::Text)
        return static_cast<QLineEdit*>(c->widget.data());
    if (c->kind == Kind::Combo)
        return static_cast<QComboBox*>(c->widget.data())->lineEdit();
    return nullptr;
}

class ControlFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        int panel = 0;
        int control = 0;
        if (type == QEvent::ContextMenu)
            return true; // the right click is the control's own event; no edit menu
        if (type == QEvent::FocusOut) {
            if (ControlOf(watched, panel, control))
                CommitOnLeaving(panel, control, static_cast<QFocusEvent*>(event)->reason());
            return false;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton ||
            !ControlOf(watched, panel, control))
            return false;
        // Every press is one right click; the double-click event that follows a
        // second press is taken without another.
        event->accept();
        if (type == QEvent::MouseButtonPress)
            FireCtrlEvent(panel, control, EVENT_RIGHT_CLICK);
        return true;
    }

private:
    // A text field commits when the operator leaves it after a change. Focus
    // that goes to another window or to a pop-up list is not leaving it; focus
    // taken by the program (a panel hidden) drops the change as a commit.
    static void CommitOnLeaving(int panel, int control, Qt::FocusReason reason)
    {
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return;
        QLineEdit* entry = EntryOf(panel, control);
        if (entry == nullptr || !entry->isModified())
            return;
        entry->setModified(false);
        FireCtrlEvent(panel, control, EVENT_COMMIT);
    }
};

PanelFilter* ThePanelFilter()
{
    static auto* filter = new PanelFilter(qApp);
    return filter;
}

ControlFilter* TheControlFilter()
{
    static auto* filter = new ControlFilter(qApp);
    return filter;
}

// Whether a modal window other than the widget's own is up: then no operator
// command reaches the widget, whichever way it came (mouse and keyboard are held
// by Qt already; accessibility actions are not).
bool BlockedByModal(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && widget != nullptr && widget->window() != modal;
}

// Return commits (leaving the field after a change commits too: ControlFilter).
void WireLineEdit(QLineEdit* edit, int panel, int control)
{
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit, panel, control] {
        edit->setModified(false);
        FireCtrlEvent(panel, control, EVENT_COMMIT);
    });
}

} // namespace

void WatchPanel(QWidget* widget, int panel)
{
    widget->setProperty(kPanelHandle, panel);
    widget->installEventFilter(ThePanelFilter());
}

void WatchControl(QWidget* widget, int panel, int control)
{
    widget->setProperty(kCtrlPanel, panel);
    widget->setProperty(kCtrlId, control);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    widget->installEventFilter(TheControlFilter());
    for (QLineEdit* part : widget->findChildren<QLineEdit*>()) {
        part->setContextMenuPolicy(Qt::CustomContextMenu);
        part->installEventFilter(TheControlFilter());
    }
}

void WireControl(int panel, int control)
{
    Control* c = FindControl(panel, control);
    if (c == nullptr)
        return;
    QWidget* w = c->widget;
    auto commit = [w, panel, control] {
        if (!BlockedByModal(w))
            FireCtrlEvent(panel, control, EVENT_COMMIT);
    };
    switch (c->kind) {
    case Kind::CheckBox: {
        // Every change of state by the operator commits once: a click, the
        // space key and the accessibility toggle and press actions all change
        // it. The program's own changes (SetCtrlVal) do not commit; a toggle
        // that a modal window holds off is undone.
        auto* box = static_cast<QAbstractButton*>(w);
        QObject::connect(box, &QAbstractButton::toggled, box, [box, panel, control](bool on) {
            if (InCodeChange())
                return;
            if (BlockedByModal(box)) {
                const QSignalBlocker quiet(box);
                box->setChecked(!on);
                return;
            }
            FireCtrlEvent(panel, control, EVENT_COMMIT);
        });
        break;
    }
    case Kind::Button:
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w, commit);
        break;
    case Kind::Ring:
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, w, commit);
        break;
    case Kind::Spin: {
        auto* spin = static_cast<QSpinBox*>(w);
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin, panel, control] {
            if (InCodeChange())
                return;
            Control* sc = FindControl(panel, control);
            if (sc != nullptr && sc->holding) {
                // The operator picked a value: the one kept from the program is gone.
                sc->holding = false;
                const CodeChange change;
                spin->setSpecialValueText(QString());
            }
            FireCtrlEvent(panel, control, EVENT_COMMIT);
        });
        break;
    }
    case Kind::Text: WireLineEdit(static_cast<QLineEdit*>(w), panel, control); break;
    case Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(w);
        WireLineEdit(combo->lineEdit(), panel, control);
        QObject::connect(combo, &QComboBox::activated, combo, commit);
        break;
    }
    case Kind::Timer:
        QObject::connect(c->timer, &QTimer::timeout, w,
                         [panel, control] { FireCtrlEvent(panel, control, EVENT_TIMER_TICK); });
        break;
    default: break;
    }
}

void WireMenuBar(int menuBar)
{
    MenuBar* mb = FindMenuBar(menuBar);
    if (mb == nullptr)
        return;
    const int panel = mb->panel;
    std::map<QObject*, int> ids;
    for (const auto& [id, entry] : mb->entries)
        ids[entry.data()] = id;
    for (QMenu* menu : mb->bar->findChildren<QMenu*>()) {
        const MenuCallbackPtr callback = MenuCallbackNamed(menu->property("callback").toString());
        if (callback == nullptr)
            continue;
        for (QAction* action : menu->actions()) {
            const auto it = ids.find(action);
            if (action->isSeparator() || action->menu() != nullptr || it == ids.end())
                continue;
            const int item = it->second;
            const QPointer<QMenu> owner(menu);
            QObject::connect(
                action, &QAction::triggered, action,
                [action, owner, callback, menuBar, item, panel] {
                    // A dimmed item or an item of a dimmed menu is never chosen,
                    // also not through its shortcut.
                    // Nor while a modal window is up over the menu bar.
                    if (!action->isEnabled() || owner.isNull() ||
                        !owner->menuAction()->isEnabled() ||
                        (FindPanel(panel) != nullptr && BlockedByModal(FindPanel(panel)->widget)))
                        return;
                    FireMenuEvent(callback, menuBar, item, panel);
                });
        }
    }
}

} // namespace uip
