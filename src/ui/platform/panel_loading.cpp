// LoadPanel: one panel from a panel resource file (Qt Designer XML), checked
// against the registered control names and callbacks before it is taken.
#include "core/runtime/program_layout.h"
#include "ui/platform/accessibility.h"
#include "ui/platform/display_text.h"
#include "ui/platform/layout_scale.h"
#include "ui/platform/panel_builder.h"
#include "ui/platform/panel_document.h"
#include "ui/platform/start_up_preload.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_state.h"

#include <QAbstractButton>
#include <QApplication>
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
#include <QThread>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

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

// What a resource file holds, read once and kept while the file is
// unchanged: every panel's widgets and properties, so that a load builds only
// the panel asked for and reads no XML. Every load still builds a fresh widget
// tree.
struct ReadResource {
    QDateTime modified;
    qint64 size = -1;
    std::shared_ptr<const uip::PanelDocument> document;
};

std::map<QString, ReadResource>& ReadResources()
{
    static std::map<QString, ReadResource> cache;
    return cache;
}

// The work done ahead (PanelFilePreload): the files read, and fontconfig's
// configuration. The cache is the preloading thread's until the loads wait
// for it here.
std::vector<std::future<void>>& Preloading()
{
    static std::vector<std::future<void>> preloading;
    return preloading;
}

void WaitForPreloading()
{
    for (std::future<void>& work : Preloading())
        work.get();
    Preloading().clear();
}

// Reads the file into the entry unless the entry holds the file as
// it is now (same size and time of change). False when it cannot be read.
bool ReadIfChanged(const QFileInfo& info, ReadResource& entry)
{
    if (entry.size == info.size() && entry.modified == info.lastModified())
        return true;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    entry = ReadResource{};
    entry.document =
        std::make_shared<const uip::PanelDocument>(uip::ReadPanelDocument(file.readAll()));
    entry.size = info.size();
    entry.modified = info.lastModified();
    return true;
}

// The read file that holds a panel: UIE_NO_ERROR with the file and the
// panel's place in it, UIE_RESOURCE_FILE_NOT_FOUND, UIE_BAD_RESOURCE (with
// `why`) or UIE_RESOURCE_NOT_FOUND.
int FindPanelDocument(const QString& path, int resourceNumber,
                      std::shared_ptr<const uip::PanelDocument>& document, std::size_t& index,
                      QString& why)
{
    WaitForPreloading();
    std::map<QString, ReadResource>& cache = ReadResources();
    const QFileInfo info(path);
    if (!info.isFile())
        return UIE_RESOURCE_FILE_NOT_FOUND;
    const QString key = info.absoluteFilePath();
    ReadResource& entry = cache[key];
    if (!ReadIfChanged(info, entry)) {
        cache.erase(key);
        return UIE_RESOURCE_FILE_NOT_FOUND;
    }
    if (!entry.document->ok) {
        why = path + QStringLiteral(": ") + entry.document->error;
        return UIE_BAD_RESOURCE;
    }
    const auto found = entry.document->panels.find(resourceNumber);
    if (found == entry.document->panels.end()) {
        why = QStringLiteral("%1 has no panel number %2").arg(path).arg(resourceNumber);
        return UIE_RESOURCE_NOT_FOUND;
    }
    document = entry.document;
    index = found->second;
    return UIE_NO_ERROR;
}

// The text backgrounds that the file gives its captions and displays (dynamic
// property "textBackground", "#rrggbb"). A palette in the file would do the
// same, but is read for every panel built and costs as much again to apply.
int ApplyTextBackgrounds(const std::vector<QWidget*>& widgets)
{
    for (QWidget* w : widgets) {
        const QVariant value = PanelFileProperty(w, "textBackground");
        const QColor color = QColor::fromString(value.toString());
        if (!color.isValid())
            return Fail(UIE_BAD_RESOURCE,
                        QStringLiteral("control %1: textBackground %2 is not a colour")
                            .arg(w->objectName(), value.toString()));
        uip::ApplyTextBackground(w, color);
    }
    return UIE_NO_ERROR;
}

// Grown with a larger font (layout_scale.h), a caption's text may still need
// a pixel or two more than its scaled width: it is widened, never cut. At the
// design size every caption is as the file lays it out.
void WidenCutCaptions(QWidget* panel)
{
    if (uip::LayoutScale() == 1.0)
        return;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->wordWrap() || label->text().isEmpty())
            continue;
        const int needs = label->fontMetrics().horizontalAdvance(label->text()) + label->width() -
                          label->contentsRect().width();
        if (needs > label->width())
            label->resize(needs, label->height());
    }
}

uip::Kind KindOf(QWidget* w)
{
    using uip::Kind;
    const QString kind = PanelFileProperty(w, "controlKind").toString();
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

// Every registered name with the prefix, found among the panel's descendants.
// Controls must be widgets; menu bar names are menus or actions.
int CollectNamed(QWidget* panel, const QString& prefix, bool menuEntries,
                 std::map<int, QObject*>& found)
{
    // The table is sorted by name: the names with the prefix stand together.
    const std::map<std::string, int>& table = uip::ControlNameTable();
    const std::string start = uip::FromQ(prefix);
    for (auto it = table.lower_bound(start);
         it != table.end() && it->first.compare(0, start.size(), start) == 0; ++it) {
        const int id = it->second;
        const QString qname = QString::fromStdString(it->first);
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
    const QString panelCallback = PanelFileProperty(panel, "callback").toString();
    if (!panelCallback.isEmpty()) {
        record.callback = uip::PanelCallbackNamed(panelCallback);
        if (record.callback == nullptr)
            return Fail(UIE_UNKNOWN_CALLBACK, QStringLiteral("panel %1: no panel callback %2")
                                                  .arg(panel->objectName(), panelCallback));
    }
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        const QString name = PanelFileProperty(w, "callback").toString();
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

PanelFilePreload::~PanelFilePreload()
{
    WaitForPreloading();
}

void PanelFilePreload::finish() const
{
    WaitForPreloading();
}

PanelFilePreload::PanelFilePreload(const std::string& directory,
                                   const std::vector<std::string>& files)
{
    // Qt takes the first thread that uses its thread data for the program's
    // main thread. The preloading thread's files are QObjects: without this,
    // it could be taken for the main thread before the application object is
    // made, and the application's events would then go astray.
    QThread::currentThread();
    WaitForPreloading();
    QStringList paths;
    for (const std::string& file : files)
        paths.append(uip::ToQ(directory) + QLatin1Char('/') + uip::ToQ(file));
    try {
        Preloading().push_back(std::async(std::launch::async, [paths] {
            for (const QString& path : paths) {
                const QFileInfo info(path);
                if (info.isFile())
                    ReadIfChanged(info, ReadResources()[info.absoluteFilePath()]);
            }
        }));
        // Fontconfig reads its configuration (XML files of its own) when it is
        // first asked, and Qt's font database asks at the first text that a
        // panel measures. Fontconfig is thread-safe and keeps what it read.
        Preloading().push_back(std::async(std::launch::async, [] { FcInit(); }));
    } catch (const std::system_error&) {
        // No thread to spare: the loads read the files themselves, and Qt has
        // fontconfig read its configuration.
    }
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
    std::shared_ptr<const uip::PanelDocument> document;
    std::size_t index = 0;
    QString why;
    const int read = FindPanelDocument(path, resourceNumber, document, index, why);
    if (read == UIE_RESOURCE_FILE_NOT_FOUND)
        return Fail(read, QStringLiteral("cannot read %1").arg(path));
    if (read != UIE_NO_ERROR)
        return Fail(read, why);
    const uip::BuiltPanel built = uip::BuildPanel(*document, document->root.children[index]);
    if (built.panel == nullptr)
        return Fail(UIE_BAD_RESOURCE, path + QStringLiteral(": ") + built.error);
    QWidget* widget = built.panel;

    int rc = ApplyTextBackgrounds(built.textBackgrounds);
    if (rc != UIE_NO_ERROR)
        return rc;
    WidenCutCaptions(widget);
    uip::Panel record;
    std::map<int, QObject*> controls;
    rc = CollectNamed(widget, widget->objectName() + QLatin1Char('_'), false, controls);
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
        // As high as its font needs: the file's height grew with the font
        // (layout_scale.h), but another family may need more.
        bar->setGeometry(0, 0, widget->width(), std::max(bar->height(), bar->sizeHint().height()));
        uip::WireMenuBar(menuBar);
    }
    return handle;
}
