/*
 * Keeps one of each channel window: Show makes it through its maker on the first request, or after
 * the previous one was closed, and otherwise raises the existing one. A closed window is deleted
 * (WA_DeleteOnClose, set in MakeLiveWindow and in MakeChannelsPanel), and the QPointer slot that
 * held it turns null, which is how Show knows to make another. The menu items only call the Show
 * functions. MakeLiveWindow, AddCloseButton and RefreshWhileOpen are the parts the value and alarm
 * windows are built from.
 */
#include "channels/channel_windows.h"

#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// 250 ms between refreshes, four a second.
constexpr int kRefreshMillis = 250;

enum Window { Editor, Values, Alarms, WindowCount };

QPointer<QDialog>& Slot(Window which)
{
    // One guarded pointer per window kind, indexed by the enum.
    static QPointer<QDialog> windows[WindowCount];
    return windows[which];
}

// The main panel's widget parents every window; when it is null the windows have no parent and
// MainMenu finds no menu, so no items are added.
QWidget* MainWindow()
{
    return PanelWidget(Panels().mainPanel);
}

QMenu* MainMenu(const char* name)
{
    QWidget* window = MainWindow();
    return window != nullptr ? window->findChild<QMenu*>(QString::fromLatin1(name)) : nullptr;
}

QDialog* Show(Window which, QDialog* (*make)(QWidget*))
{
    QPointer<QDialog>& window = Slot(which);
    if (window.isNull())
        window = make(MainWindow());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

QDialog* ShowChannelsPanel()
{
    return Show(Editor, MakeChannelsPanel);
}

QDialog* ShowChannelValuesWindow()
{
    return Show(Values, MakeChannelValuesWindow);
}

QDialog* ShowAlarmsWindow()
{
    return Show(Alarms, MakeAlarmsWindow);
}

void DiscardChannelWindows()
{
    // Deleting a null pointer does nothing, so kinds never opened or already closed are skipped.
    for (int w = 0; w < WindowCount; ++w)
        delete Slot(static_cast<Window>(w)).data();
}

void InstallChannelMenuItems()
{
    if (QMenu* configure = MainMenu("MENUBAR_CONFIGURE")) {
        QAction* item = configure->addAction(QStringLiteral("&Channels..."));
        item->setObjectName(QStringLiteral("MENUBAR_CONFIGURE_CHANNELS"));
        // NoRole keeps Qt from moving the item into a platform application menu because of its
        // text.
        item->setMenuRole(QAction::NoRole);
        item->setToolTip(QStringLiteral("Channel names, units, scaling and alarm limits"));
        const QPointer<QMenu> owner(configure);
        // The menu is held by QPointer, so once the menu is deleted the handler returns instead of
        // touching it.
        QObject::connect(item, &QAction::triggered, item, [item, owner] {
            // Not while the Configure menu is dimmed (a run, a locked program).
            if (!item->isEnabled() || owner.isNull() || !owner->menuAction()->isEnabled())
                return;
            ShowChannelsPanel();
        });
    }
    if (QMenu* view = MainMenu("MENUBAR_VIEW")) {
        QAction* values = view->addAction(QStringLiteral("Channel &values"));
        values->setObjectName(QStringLiteral("MENUBAR_VIEW_CHANNELVALUES"));
        QObject::connect(values, &QAction::triggered, values, [] { ShowChannelValuesWindow(); });
        QAction* alarms = view->addAction(QStringLiteral("&Alarms"));
        alarms->setObjectName(QStringLiteral("MENUBAR_VIEW_ALARMS"));
        QObject::connect(alarms, &QAction::triggered, alarms, [] { ShowAlarmsWindow(); });
    }
}

QDialog* MakeLiveWindow(QWidget* parent, const char* objectName, const QString& title, int width,
                        int height, QVBoxLayout*& layout)
{
    auto* window = new QDialog(parent);
    window->setObjectName(QString::fromLatin1(objectName));
    window->setWindowTitle(title);
    window->setAccessibleName(title);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->resize(width, height);
    layout = new QVBoxLayout(window);
    return window;
}

QDialogButtonBox* AddCloseButton(QDialog* window, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    return buttons;
}

void RefreshWhileOpen(QDialog* window, std::function<void()> refresh)
{
    // The timer is a child of the window, so it stops and goes with the window; the first refresh
    // runs now, so the window opens with data rather than after 250 ms.
    auto* timer = new QTimer(window);
    timer->setInterval(kRefreshMillis);
    QObject::connect(timer, &QTimer::timeout, window, refresh);
    timer->start();
    refresh();
}
