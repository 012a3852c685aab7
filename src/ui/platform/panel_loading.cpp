// LoadPanel: one panel from a panel resource file (Qt Designer XML), checked
// against the registered control names and callbacks before it is taken.
#include "core/runtime/program_layout.h"
#include "ui/platform/accessibility.h"
#include "ui/platform/display_text.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QUiLoader>

#include <cmath>
#include <memory>

namespace {

std::string lastLoadError;

int Fail(int code, const QString& why)
{
    lastLoadError = uip::FromQ(why);
    return code;
}

// A bare file name is looked up in the resource directory (beside the
// executable, or the installed share folder); anything with a directory part
// is taken as it is.
QString ResolvePath(const std::string& file)
{
    const QString name = uip::ToQ(file);
    if (QFileInfo(name).fileName() != name)
        return name;
    return uip::ToQ(ResourceDirectory()) + QLatin1Char('/') + name;
}

// The bytes of a resource file, read once and kept while the file is unchanged;
// every load builds a fresh widget tree from them.
bool ReadResource(const QString& path, QByteArray& bytes)
{
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        QByteArray bytes;
    };
    static std::map<QString, Cached> cache;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString key = info.absoluteFilePath();
    Cached& entry = cache[key];
    if (entry.size != info.size() || entry.modified != info.lastModified()) {
        QFile file(key);
        if (!file.open(QIODevice::ReadOnly)) {
            cache.erase(key);
            return false;
        }
        entry.bytes = file.readAll();
        entry.size = info.size();
        entry.modified = info.lastModified();
    }
    bytes = entry.bytes;
    return true;
}

// Labels are made as PanelLabel (see display_text.h); everything else as usual.
class PanelLoader : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("QLabel"))
            return QUiLoader::createWidget(className, parent, name);
        auto* label = new uip::PanelLabel(parent);
        label->setObjectName(name);
        return label;
    }
};

QUiLoader& Loader()
{
    static auto* loader = new PanelLoader(qApp);
    return *loader;
}

uip::Kind KindOf(QWidget* w)
{
    using uip::Kind;
    const QString kind = w->property("controlKind").toString();
    if (kind == QLatin1String("timer"))
        return Kind::Timer;
    if (qobject_cast<QCheckBox*>(w) != nullptr)
        return Kind::CheckBox;
    if (qobject_cast<QAbstractButton*>(w) != nullptr)
        return Kind::Button;
    if (qobject_cast<QLineEdit*>(w) != nullptr)
        return Kind::Text;
    if (qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr)
        return Kind::TextBox;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? Kind::Combo : Kind::Ring;
    if (qobject_cast<QSpinBox*>(w) != nullptr)
        return Kind::Spin;
    if (qobject_cast<QLabel*>(w) != nullptr) {
        if (kind == QLatin1String("numeric"))
            return Kind::Numeric;
        if (kind == QLatin1String("led"))
            return Kind::Led;
        return Kind::Label;
    }
    return Kind::Other;
}

QWidget* PanelInRoot(QWidget* root, int resourceNumber)
{
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr)
            continue;
        bool ok = false;
        const int number = widget->property("resourceNumber").toInt(&ok);
        if (ok && number == resourceNumber)
            return widget;
    }
    return nullptr;
}

// Every registered name with the prefix, found among the panel's descendants.
// Controls must be widgets; menu bar names are menus or actions.
int CollectNamed(QWidget* panel, const QString& prefix, bool menuEntries,
                 std::map<int, QObject*>& found)
{
    for (const auto& [name, id] : uip::ControlNameTable()) {
        const QString qname = QString::fromStdString(name);
        if (!qname.startsWith(prefix))
            continue;
        QObject* object = nullptr;
        if (menuEntries) {
            object = panel->findChild<QMenu*>(qname);
            if (object == nullptr)
                object = panel->findChild<QAction*>(qname);
        } else {
            object = panel->findChild<QWidget*>(qname);
        }
        if (object == nullptr)
            return Fail(UIE_INVALID_CONTROL, QStringLiteral("panel %1 has no %2 named %3")
                                                 .arg(panel->objectName(),
                                                      menuEntries ? QStringLiteral("menu entry")
                                                                  : QStringLiteral("control"),
                                                      qname));
        found[id] = object;
    }
    return UIE_NO_ERROR;
}

// Checks every callback name on the panel and fills the records' callbacks.
int CheckCallbacks(QWidget* panel, uip::Panel& record, const std::map<QWidget*, int>& idOf)
{
    const QString panelCallback = panel->property("callback").toString();
    if (!panelCallback.isEmpty()) {
        record.callback = uip::PanelCallbackNamed(panelCallback);
        if (record.callback == nullptr)
            return Fail(UIE_UNKNOWN_CALLBACK, QStringLiteral("panel %1: no panel callback %2")
                                                  .arg(panel->objectName(), panelCallback));
    }
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        const QString name = w->property("callback").toString();
        if (name.isEmpty())
            continue;
        if (qobject_cast<QMenu*>(w) != nullptr) {
            if (uip::MenuCallbackNamed(name) == nullptr)
                return Fail(
                    UIE_UNKNOWN_CALLBACK,
                    QStringLiteral("menu %1: no menu callback %2").arg(w->objectName(), name));
            continue;
        }
        const CtrlCallbackPtr callback = uip::CtrlCallbackNamed(name);
        if (callback == nullptr)
            return Fail(
                UIE_UNKNOWN_CALLBACK,
                QStringLiteral("control %1: no control callback %2").arg(w->objectName(), name));
        const auto it = idOf.find(w);
        if (it == idOf.end())
            return Fail(UIE_BAD_RESOURCE,
                        QStringLiteral("%1 has callback %2 but is not a registered control of %3")
                            .arg(w->objectName(), name, panel->objectName()));
        record.controls[it->second].callback = callback;
    }
    return UIE_NO_ERROR;
}

void SetUpControl(uip::Control& c)
{
    switch (c.kind) {
    case uip::Kind::Timer: {
        // Never shown; the QTimer carries the interval and the enabled state.
        c.widget->hide();
        auto* timer = new QTimer(c.widget);
        const double seconds = c.widget->property("interval").toDouble();
        timer->setInterval(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)));
        if (c.widget->property("enabled").toBool())
            timer->start();
        c.timer = timer;
        break;
    }
    case uip::Kind::Spin:
        // A typed value commits on Return or when the field is left, not per keystroke.
        static_cast<QSpinBox*>(c.widget.data())->setKeyboardTracking(false);
        break;
    case uip::Kind::Numeric: {
        const QString text = static_cast<QLabel*>(c.widget.data())->text();
        c.number = text.toDouble();
        c.numberIsDouble = text.contains(QLatin1Char('.'));
        uip::WatchDisplay(static_cast<QLabel*>(c.widget.data()));
        break;
    }
    case uip::Kind::Label: uip::WatchDisplay(static_cast<QLabel*>(c.widget.data())); break;
    default: break;
    }
}

} // namespace

const std::string& LastPanelLoadError()
{
    return lastLoadError;
}

int LoadPanel(int parentPanel, const std::string& resourceFile, int resourceNumber)
{
    lastLoadError.clear();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return Fail(UIE_BAD_RESOURCE, QStringLiteral("no QApplication"));
    uip::InstallAccessibility();
    QWidget* parentWidget = nullptr;
    if (parentPanel != 0) {
        const uip::Panel* parent = uip::FindPanel(parentPanel);
        if (parent == nullptr)
            return Fail(UIE_INVALID_PANEL, QStringLiteral("no parent panel %1").arg(parentPanel));
        parentWidget = parent->widget;
    }

    const QString path = ResolvePath(resourceFile);
    QByteArray bytes;
    if (!ReadResource(path, bytes))
        return Fail(UIE_RESOURCE_FILE_NOT_FOUND, QStringLiteral("cannot read %1").arg(path));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::unique_ptr<QWidget> root(Loader().load(&buffer));
    if (root == nullptr)
        return Fail(UIE_BAD_RESOURCE, path + QStringLiteral(": ") + Loader().errorString());
    QWidget* widget = PanelInRoot(root.get(), resourceNumber);
    if (widget == nullptr)
        return Fail(UIE_RESOURCE_NOT_FOUND,
                    QStringLiteral("%1 has no panel number %2").arg(path).arg(resourceNumber));

    uip::Panel record;
    std::map<int, QObject*> controls;
    int rc = CollectNamed(widget, widget->objectName() + QLatin1Char('_'), false, controls);
    if (rc != UIE_NO_ERROR)
        return rc;
    std::map<QWidget*, int> idOf;
    for (const auto& [id, object] : controls) {
        auto* w = static_cast<QWidget*>(object);
        idOf[w] = id;
        record.controls[id].widget = w;
        record.controls[id].kind = KindOf(w);
    }
    auto* bar = widget->findChild<QMenuBar*>(QStringLiteral("MENUBAR"));
    std::map<int, QObject*> menuEntries;
    if (bar != nullptr) {
        rc = CollectNamed(widget, bar->objectName() + QLatin1Char('_'), true, menuEntries);
        if (rc != UIE_NO_ERROR)
            return rc;
    }
    rc = CheckCallbacks(widget, record, idOf);
    if (rc != UIE_NO_ERROR)
        return rc;

    // Every check passed: the panel leaves the file's root, which is discarded.
    widget->setParent(parentWidget, parentWidget != nullptr ? Qt::Widget : Qt::Window);
    widget->hide();
    // A panel with a menu bar is the main window; other top-level panels are only ever
    // shown as modal dialogs; child panels are parts of their parent.
    uip::SetPanelRole(widget, parentWidget != nullptr ? QAccessible::Pane
                              : bar != nullptr        ? QAccessible::Window
                                                      : QAccessible::Dialog);
    const int handle = uip::NewHandle();
    record.widget = widget;
    record.parent = parentPanel;
    for (auto& [id, control] : record.controls)
        SetUpControl(control);
    uip::Panels()[handle] = std::move(record);
    if (parentPanel != 0)
        uip::FindPanel(parentPanel)->children.push_back(handle);

    uip::WatchPanel(widget, handle);
    for (auto& [id, control] : uip::FindPanel(handle)->controls) {
        if (control.callback != nullptr)
            uip::WatchControl(control.widget, handle, id);
        uip::WireControl(handle, id);
    }
    if (bar != nullptr) {
        const int menuBar = uip::NewHandle();
        uip::MenuBar& mb = uip::MenuBars()[menuBar];
        mb.panel = handle;
        mb.bar = bar;
        for (const auto& [id, object] : menuEntries)
            mb.entries[id] = object;
        uip::FindPanel(handle)->menuBar = menuBar;
        bar->setGeometry(0, 0, widget->width(), bar->height());
        uip::WireMenuBar(menuBar);
    }
    return handle;
}
