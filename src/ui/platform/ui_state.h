// Inner state of the user-interface platform layer: the records behind panel,
// control and menu bar handles, the callback and name registrations, and the
// helpers that call the program's callbacks. Only the platform layer's own
// files include this header.
#pragma once

#include "ui/platform/ui_platform.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QMenuBar;
class QTimer;

namespace uip {

enum class Kind {
    CheckBox,
    Button,
    Text,    // QLineEdit
    TextBox, // QPlainTextEdit / QTextEdit
    Ring,    // QComboBox, not editable
    Spin,    // QSpinBox
    Label,   // QLabel caption or text display
    Numeric, // QLabel showing a number
    Led,     // QLabel used only for its visibility
    Timer,   // invisible QWidget driving a QTimer
    Combo,   // editable QComboBox
    Other,
};

struct Control {
    QPointer<QWidget> widget;
    Kind kind = Kind::Other;
    CtrlCallbackPtr callback = nullptr;
    QPointer<QTimer> timer; // Kind::Timer
    // Ring or spin box given a value outside its items or range: kept here
    // until the operator picks another.
    bool holding = false;
    int held = 0;
    // Numeric display (and LED state): the last value given.
    double number = 0;
    bool numberIsDouble = false;
    // Colours as set by the program; -1 = never set (the palette's colour is reported).
    int bgColor = -1;
    int textColor = -1;
    // Kind::Combo made from a text field: the field, hidden while the combo box stands in for it.
    QPointer<QLineEdit> plainField;
};

struct Panel {
    QPointer<QWidget> widget;
    int parent = 0;
    std::vector<int> children;
    PanelCallbackPtr callback = nullptr;
    std::map<int, Control> controls;
    int menuBar = 0;
    bool placedByProgram = false; // top-level position set by SetPanelPos/attributes
    QPointer<QWidget> opener;     // an installed pop-up: the window it was opened over
    int bottomReserve = 0;        // pixels along the bottom edge outside the panel's height
};

struct MenuBar {
    int panel = 0;
    QPointer<QMenuBar> bar;
    std::map<int, QPointer<QObject>> entries; // id -> QMenu (menu) or QAction (item)
};

// ---------------------------------------------------------------- records
int NewHandle();
std::map<int, Panel>& Panels();
std::map<int, MenuBar>& MenuBars();
std::vector<int>& PopupStack(); // installed pop-ups, topmost last
Panel* FindPanel(int handle);   // nullptr when the handle is not a live panel
Control* FindControl(int panel, int control);
MenuBar* FindMenuBar(int handle);

// ---------------------------------------------------------------- registrations
PanelCallbackPtr PanelCallbackNamed(const QString& name);
CtrlCallbackPtr CtrlCallbackNamed(const QString& name);
MenuCallbackPtr MenuCallbackNamed(const QString& name);
const std::map<std::string, int>& ControlNameTable(); // objectName -> identifier

// ---------------------------------------------------------------- callbacks
// While a CodeChange lives, the program is changing values or attributes:
// no signal that this causes reaches a callback.
class CodeChange {
public:
    CodeChange();
    ~CodeChange();
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;
};
bool InCodeChange();
bool InCallback(); // a program callback is running (possibly several, nested)

void FirePanelEvent(int panel, int event);
void FireCtrlEvent(int panel, int control, int event);
void FireMenuEvent(MenuCallbackPtr callback, int menuBar, int item, int panel);

// ---------------------------------------------------------------- helpers
inline QString ToQ(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQ(const QString& text)
{
    return text.toUtf8().toStdString();
}
QColor ColorFromRgb(int rgb);
int RgbFromColor(const QColor& color);
// The colour behind a control's text, as ATTR_TEXT_BGCOLOR sets it.
void ApplyTextBackground(QWidget* w, const QColor& color);

// Deletes a widget now, or once control is back in the event loop when a
// callback is running (the widget may be the sender of the running signal).
void DisposeWidget(QWidget* widget);

// ---------------------------------------------------------------- events (ui_events.cpp)
// Panel widgets: close box, Escape on pop-ups, right double click, menu bar width.
void WatchPanel(QWidget* widget, int panel);
// Control widgets with a callback: right clicks (no context menu).
void WatchControl(QWidget* widget, int panel, int control);
// Connects the operator's commit signals of a control to its callback.
void WireControl(int panel, int control);
// Connects every item of the menus of a menu bar to its menu's callback.
void WireMenuBar(int menuBar);
// Moves a top-level window shown just now down when its frame is above the screen.
void KeepTitleBarOnScreen(QWidget* window);

} // namespace uip

namespace uip {
// ---------------------------------------------------------------- pop-ups (popups.cpp)
bool IsInstalledPopup(int panel);
// The window that a blocking dialog belongs over: the topmost pop-up, else the
// active window, else nullptr.
QWidget* DialogOwner();
} // namespace uip
