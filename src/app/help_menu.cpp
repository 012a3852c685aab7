/*
 * Adds the Help menu with its About box, and the first-start hint on the main panel. The About
 * text is HTML built from the current program layout, the version and the demo flag that
 * InstallHelpMenu stores. The hint is a label kept along the bottom edge by an event filter. It is
 * shown only while no sensor slot's enable box is checked, and is recomputed on every toggle.
 */
#include "app/help_menu.h"

#include "app/command_line.h"
#include "core/configuration/config_record.h"
#include "core/runtime/program_layout.h"
#include "core/text/program_info.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/layout_scale.h"
#include "ui/platform/ui_access.h"
#include "ui/status_line.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <cstddef>

namespace {

// Written by InstallHelpMenu and read by AboutText, so it reflects the demo only once the menu has
// been installed.
bool& DemoRunning()
{
    static bool demo = false;
    return demo;
}

QString Directory(const std::string& path, const char* none)
{
    // Paths are HTML-escaped because they go into rich text; an empty path shows the given
    // placeholder instead.
    return path.empty() ? QString::fromLatin1(none) : QString::fromStdString(path).toHtmlEscaped();
}

// There are three cases: a defaults directory that was found, an installed program whose system
// directory is absent, and a program that is not installed.
QString Defaults(const ProgramLayout& layout)
{
    if (!layout.defaultsDirectory.empty())
        return QString::fromStdString(layout.defaultsDirectory).toHtmlEscaped();
    if (layout.installed)
        return QString::fromLatin1(kSystemDefaultsDirectory) + QStringLiteral(" (not present)");
    return QStringLiteral("none (not installed)");
}

bool AnySensorEnabled()
{
    // Checks the enable box of slots 1 to kSensorSlots. A slot whose control is missing or is not
    // a button counts as disabled.
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        auto* box = qobject_cast<QAbstractButton*>(
            ControlWidget(Panels().sensorSlot[static_cast<std::size_t>(slot)], SLOTP_ENABLE));
        if (box != nullptr && box->isChecked())
            return true;
    }
    return false;
}

// Keeps the first-start line along the bottom edge of the main panel, above
// the status line.
class BottomEdge : public QObject {
public:
    explicit BottomEdge(QLabel* hint) : QObject(hint), hint_(hint) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QWidget*>(watched));
        // Returns false so the resize still reaches the window itself.
        return false;
    }
    void place(const QWidget* window)
    {
        const int height = uip::ScaledLength(22); // grows with the font
        // The label spans the full width and sits just above the status line. A 600-pixel window
        // with a 20-pixel status line and a 22-pixel height puts its top at 600 - 20 - 22 = 558.
        hint_->setGeometry(0, window->height() - StatusLineHeight() - height, window->width(),
                           height);
    }

private:
    QLabel* hint_;
};

// The files the program keeps in its program directory.
struct KeptFile {
    const char* name;
    const char* what;
};
// Listed in the About text in this order, joined with commas.
constexpr KeptFile kKeptFiles[] = {
    {"StartupFile.cfg", "start-up configuration"},
    {"PanelSettings.cfg", "panel settings"},
    {"pwprt.zip", "password file"},
    {"ComPorts.cfg", "COM port map"},
    {"Installation.cfg", "installation settings"},
    {"Options.cfg", "options"},
    {"Publishing.cfg", "publishing settings"},
};

QString KeptFilesText()
{
    QStringList files;
    for (const KeptFile& file : kKeptFiles)
        files << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(file.name),
                                               QString::fromLatin1(file.what));
    return files.join(QStringLiteral(", "));
}

} // namespace

QString AboutText()
{
    const ProgramLayout& layout = CurrentProgramLayout();
    QString form = layout.installed ? QStringLiteral("installed")
                                    : QStringLiteral("run from its build or program folder");
    // The demonstration form replaces both the installed and the build forms.
    if (DemoRunning())
        form = QStringLiteral("demonstration with simulated sensors (temporary files)");
    // The version line and the paths are escaped before substitution; the fixed texts and the form
    // are inserted as they are.
    return QStringLiteral("<p><b>%1</b><br>%2</p>"
                          "<p>Monitors and records up to eight measuring sensors.</p>"
                          "<p>%3</p>"
                          "<p>Program directory:<br>%4<br>Its files: %7</p>"
                          "<p>Administrator's defaults:<br>%5</p>"
                          "<p>Panel resource files:<br>%6</p>")
        .arg(QString::fromLatin1(program_info::kVersionText),
             QString::fromStdString(VersionLine()).toHtmlEscaped(), form,
             Directory(layout.programDirectory, "(none)"), Defaults(layout),
             Directory(layout.resourceDirectory, "beside the program"), KeptFilesText());
}

// Shown without waiting for it to be read: About may be chosen during a
// run, and the run goes on recording while the box is open.
void ShowAboutBox()
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Quarvel"), AboutText(),
                                QMessageBox::Ok, PanelWidget(Panels().mainPanel));
    box->setObjectName(QStringLiteral("ABOUT_BOX"));
    const QIcon icon = QApplication::windowIcon();
    // The box gets no icon pixmap when the application has no window icon.
    if (!icon.isNull())
        box->setIconPixmap(icon.pixmap(64, 64));
    // WA_DeleteOnClose frees the box when it closes, and open() returns at once instead of waiting
    // for the operator.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void InstallHelpMenu(bool demo)
{
    DemoRunning() = demo;
    QWidget* window = PanelWidget(Panels().mainPanel);
    auto* bar = window ? window->findChild<QMenuBar*>(QStringLiteral("MENUBAR")) : nullptr;
    // Without a main panel, or without a menu bar named MENUBAR, nothing is added.
    if (bar == nullptr)
        return;
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HELP_MENU"));
    help->setAccessibleName(QStringLiteral("Help"));
    QAction* about = help->addAction(QStringLiteral("&About Quarvel"));
    about->setObjectName(QStringLiteral("HELP_ABOUT"));
    // AboutRole lets a platform that moves About items into an application menu do so.
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, about, [] { ShowAboutBox(); });
}

void InstallFirstStartHint()
{
    QWidget* window = PanelWidget(Panels().mainPanel);
    if (window == nullptr)
        return;
    auto* hint = new QLabel(QString::fromLatin1(kFirstStartHint), window);
    hint->setObjectName(QStringLiteral("FIRST_START_HINT"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(
        QStringLiteral("background: #FFF7C0; color: black; border: 1px solid #C8B860;"));
    // The filter is a child of the label, so it goes away with the label.
    auto* edge = new BottomEdge(hint);
    // Placed once now, since the window may not be resized before it shows.
    edge->place(window);
    window->installEventFilter(edge);
    // The connections below end with the label (their context object).
    const auto follow = [hint] {
        hint->setVisible(!AnySensorEnabled());
        hint->raise();
    };
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        auto* box = qobject_cast<QAbstractButton*>(
            ControlWidget(Panels().sensorSlot[static_cast<std::size_t>(slot)], SLOTP_ENABLE));
        if (box != nullptr)
            QObject::connect(box, &QAbstractButton::toggled, hint, follow);
    }
    // Sets the starting state without waiting for a toggle.
    follow();
}
