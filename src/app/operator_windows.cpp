/*
 * Builds and tracks the two operator windows, Options and Event log, and hooks them into the main
 * panel's menus. Each window is held in a function-local QPointer, which Qt sets to null when the
 * window is deleted. Both are made with WA_DeleteOnClose, so closing one deletes it and the next
 * Show call builds a fresh one; otherwise Show only raises the existing window. Both are children
 * of the main panel's widget. The Event log window sets itself as the event log's listener when it
 * is built and clears the listener when it is destroyed.
 */
#include "app/operator_windows.h"

#include "acquisition/events/event_log.h"
#include "app/program_options.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static, made on first use; as a QPointer it reads null once the dialog has been
// deleted.
QPointer<QDialog>& OptionsPanel()
{
    static QPointer<QDialog> panel;
    return panel;
}

QPointer<QDialog>& EventLogWindow()
{
    static QPointer<QDialog> window;
    return window;
}

QWidget* MainWindow()
{
    return PanelWidget(Panels().mainPanel);
}

QMenu* MainMenu(const char* name)
{
    QWidget* window = MainWindow();
    // Menus are found by object name among the main window's descendants; the result is null when
    // either the window or the menu is absent.
    return window != nullptr ? window->findChild<QMenu*>(QString::fromLatin1(name)) : nullptr;
}

// Show, raise and activate together bring a hidden or buried existing window to the front with
// focus.
void Raise(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QDialog* MakeOptionsPanel()
{
    // Parented to the main window so it is deleted with it; WA_DeleteOnClose also deletes it on
    // close, after which OptionsPanel reads null.
    auto* panel = new QDialog(MainWindow());
    panel->setObjectName(QStringLiteral("OPTIONS_PANEL"));
    panel->setWindowTitle(QStringLiteral("Options"));
    panel->setAccessibleName(QStringLiteral("Options"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    auto* reconnect = new QCheckBox(QString::fromLatin1(kReconnectOptionText), panel);
    reconnect->setObjectName(QStringLiteral("OPTION_RECONNECT"));
    reconnect->setAccessibleName(QString::fromLatin1(kReconnectOptionText));
    reconnect->setToolTip(
        QStringLiteral("A sensor whose link is lost during a run is tried again after 1 s, "
                       "then less often, at most every 30 s; its rows go on in the same file."));
    // The check box starts from the options in force, so Cancel leaves them as they were.
    reconnect->setChecked(CurrentOptions().reconnectLostSensors);
    layout->addWidget(reconnect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, panel);
    buttons->setObjectName(QStringLiteral("OPTIONS_BUTTONS"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::reject);
    // OK copies the current options, changes only the reconnect flag and applies them; the panel
    // is accepted first, so any error pop-up comes after it is dismissed.
    QObject::connect(buttons, &QDialogButtonBox::accepted, panel, [panel, reconnect] {
        ProgramOptions options = CurrentOptions();
        options.reconnectLostSensors = reconnect->isChecked();
        std::string error;
        panel->accept();
        if (!ApplyProgramOptions(options, error))
            MessagePopup("ATTENTION!", error);
    });
    return panel;
}

QDialog* MakeEventLogWindow()
{
    auto* window = new QDialog(MainWindow());
    window->setObjectName(QStringLiteral("EVENT_LOG_WINDOW"));
    window->setWindowTitle(QStringLiteral("Event log"));
    window->setAccessibleName(QStringLiteral("Event log"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->resize(760, 360);
    auto* layout = new QVBoxLayout(window);
    auto* list = new QPlainTextEdit(window);
    list->setObjectName(QStringLiteral("EVENT_LOG_LIST"));
    list->setAccessibleName(QStringLiteral("events"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view keeps at most kRecentEventLimit lines and drops the oldest beyond that.
    list->setMaximumBlockCount(static_cast<int>(kRecentEventLimit));
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);

    QStringList lines;
    // The recent events are filled in once, at creation; later ones arrive through the listener
    // set below.
    for (const EventRecord& event : WindowEventLog().recent())
        lines << QString::fromStdString(event.line);
    list->setPlainText(lines.join(QLatin1Char('\n')));
    list->moveCursor(QTextCursor::End);
    // New events as they come; the listener goes with the window.
    const QPointer<QPlainTextEdit> target(list);
    WindowEventLog().setListener([target](const EventRecord& event) {
        if (!target.isNull())
            target->appendPlainText(QString::fromStdString(event.line));
    });
    // Clearing the listener on destruction stops the log from calling into a window that no longer
    // exists.
    QObject::connect(window, &QObject::destroyed, [] { WindowEventLog().setListener({}); });
    return window;
}

} // namespace

QDialog* ShowOptionsPanel()
{
    QPointer<QDialog>& panel = OptionsPanel();
    // A panel that was deleted or never made is built anew; an existing one keeps its current
    // check state and is only raised.
    if (panel.isNull())
        panel = MakeOptionsPanel();
    Raise(panel);
    return panel;
}

QDialog* ShowEventLogWindow()
{
    QPointer<QDialog>& window = EventLogWindow();
    if (window.isNull())
        window = MakeEventLogWindow();
    Raise(window);
    return window;
}

void DiscardOperatorWindows()
{
    // Deleting a null pointer does nothing, so either window may already be gone; the destroyed
    // connection still clears the log's listener.
    delete OptionsPanel().data();
    delete EventLogWindow().data();
}

void InstallOperatorWindowItems()
{
    if (QMenu* configure = MainMenu("MENUBAR_CONFIGURE")) {
        QAction* options = configure->addAction(QStringLiteral("Op&tions..."));
        options->setObjectName(QStringLiteral("MENUBAR_CONFIGURE_OPTIONS"));
        // NoRole stops Qt from moving an item whose text reads like Options into the application
        // menu on macOS.
        options->setMenuRole(QAction::NoRole);
        QObject::connect(options, &QAction::triggered, options, [] { ShowOptionsPanel(); });
    }
    if (QMenu* view = MainMenu("MENUBAR_VIEW")) {
        QAction* events = view->addAction(QStringLiteral("&Event log"));
        events->setObjectName(QStringLiteral("MENUBAR_VIEW_EVENTLOG"));
        events->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        // Ctrl+E opens or raises the log; the action is the connection's context, so the
        // connection goes away with the action.
        QObject::connect(events, &QAction::triggered, events, [] { ShowEventLogWindow(); });
    }
}
