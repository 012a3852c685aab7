/*
 * Holds the platform layer's process-wide state: the handle tables for panels and menu bars, the
 * pop-up stack, and the name registrations that panel loading looks callbacks up in. A lookup
 * treats a record whose widget has been destroyed as absent, because each widget is held through a
 * QPointer. Two depth counters gate the program's callbacks. Events fired while a CodeChange lives
 * are dropped, and while a callback runs, widgets are hidden and deleted later instead of at once.
 */
#include "ui/platform/ui_state.h"

#include <QColor>

namespace uip {
namespace {

// Callback names are matched as QString, like the text of a resource's "callback" property;
// control names are keyed as UTF-8 std::string.
struct Registry {
    std::map<QString, PanelCallbackPtr> panelCallbacks;
    std::map<QString, CtrlCallbackPtr> ctrlCallbacks;
    std::map<QString, MenuCallbackPtr> menuCallbacks;
    std::map<std::string, int> controlNames;
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

// Depths, not flags, so that nested CodeChange scopes and nested callbacks each undo only their
// own count on exit.
int codeChangeDepth = 0;
int callbackDepth = 0;

// Counts a running callback for InCallback().
class CallbackScope {
public:
    CallbackScope() { ++callbackDepth; }
    ~CallbackScope() { --callbackDepth; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

template <typename Fn> Fn Lookup(const std::map<QString, Fn>& table, const QString& name)
{
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

} // namespace

int NewHandle()
{
    // Starts at 1 and only increases, so 0 never names a record and no handle is given out twice.
    static int next = 1;
    return next++;
}

std::map<int, Panel>& Panels()
{
    static std::map<int, Panel> panels;
    return panels;
}

std::map<int, MenuBar>& MenuBars()
{
    static std::map<int, MenuBar> menuBars;
    return menuBars;
}

std::vector<int>& PopupStack()
{
    static std::vector<int> stack;
    return stack;
}

Panel* FindPanel(int handle)
{
    const auto it = Panels().find(handle);
    // A record whose widget was deleted elsewhere stays in the map but counts as no panel.
    if (it == Panels().end() || it->second.widget.isNull())
        return nullptr;
    return &it->second;
}

Control* FindControl(int panel, int control)
{
    Panel* p = FindPanel(panel);
    if (p == nullptr)
        return nullptr;
    const auto it = p->controls.find(control);
    if (it == p->controls.end() || it->second.widget.isNull())
        return nullptr;
    return &it->second;
}

MenuBar* FindMenuBar(int handle)
{
    const auto it = MenuBars().find(handle);
    if (it == MenuBars().end() || it->second.bar.isNull())
        return nullptr;
    return &it->second;
}

PanelCallbackPtr PanelCallbackNamed(const QString& name)
{
    return Lookup(Reg().panelCallbacks, name);
}
CtrlCallbackPtr CtrlCallbackNamed(const QString& name)
{
    return Lookup(Reg().ctrlCallbacks, name);
}
MenuCallbackPtr MenuCallbackNamed(const QString& name)
{
    return Lookup(Reg().menuCallbacks, name);
}
const std::map<std::string, int>& ControlNameTable()
{
    return Reg().controlNames;
}

CodeChange::CodeChange()
{
    ++codeChangeDepth;
}
CodeChange::~CodeChange()
{
    --codeChangeDepth;
}
bool InCodeChange()
{
    return codeChangeDepth > 0;
}
bool InCallback()
{
    return callbackDepth > 0;
}

void FirePanelEvent(int panel, int event)
{
    if (InCodeChange())
        return;
    const Panel* p = FindPanel(panel);
    if (p == nullptr || p->callback == nullptr)
        return;
    const PanelCallbackPtr callback = p->callback;
    CallbackScope scope;
    // The panel record is not touched after the call, because the callback may discard the panel;
    // callbackData and both event data are always null and 0.
    callback(panel, event, nullptr, 0, 0);
}

void FireCtrlEvent(int panel, int control, int event)
{
    if (InCodeChange())
        return;
    const Control* c = FindControl(panel, control);
    if (c == nullptr || c->callback == nullptr)
        return;
    const CtrlCallbackPtr callback = c->callback;
    CallbackScope scope;
    callback(panel, control, event, nullptr, 0, 0);
}

void FireMenuEvent(MenuCallbackPtr callback, int menuBar, int item, int panel)
{
    if (InCodeChange() || callback == nullptr || FindMenuBar(menuBar) == nullptr)
        return;
    CallbackScope scope;
    callback(menuBar, item, nullptr, panel);
}

QColor ColorFromRgb(int rgb)
{
    // Masked to 24 bits and given full opacity: 0x12FF8000 gives red 0xFF, green 0x80, blue 0x00,
    // and -1 gives white.
    return QColor::fromRgb(static_cast<QRgb>(rgb) & 0xFFFFFFU);
}

int RgbFromColor(const QColor& color)
{
    // The alpha byte is dropped, so the result lies in 0..0xFFFFFF and never equals the -1 that
    // marks a colour never set.
    return static_cast<int>(color.rgb() & 0xFFFFFFU);
}

void DisposeWidget(QWidget* widget)
{
    if (widget == nullptr)
        return;
    if (InCallback()) {
        // Hidden now so it vanishes at once, even though it is freed only later.
        widget->hide();
        widget->deleteLater();
    } else {
        delete widget;
    }
}

} // namespace uip

void RegisterPanelCallback(const char* name, PanelCallbackPtr fn)
{
    uip::Reg().panelCallbacks[QString::fromUtf8(name)] = fn;
}

void RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn)
{
    uip::Reg().ctrlCallbacks[QString::fromUtf8(name)] = fn;
}

void RegisterMenuCallback(const char* name, MenuCallbackPtr fn)
{
    uip::Reg().menuCallbacks[QString::fromUtf8(name)] = fn;
}

void RegisterControlNames(const ControlName* table, int count)
{
    // A name given twice keeps the later identifier; a count of 0 or less registers nothing.
    for (int i = 0; i < count; ++i)
        uip::Reg().controlNames[table[i].name] = table[i].id;
}
