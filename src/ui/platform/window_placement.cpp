// A top-level window's title bar stays on the screens. Positions are those of
// the client area, so a window placed at the top edge of the screen would have
// its frame above it, out of reach. The frame is known only once the window
// manager has taken the window: it is checked a few times after the window is
// shown and moved down when its top lies above the screen's available area.
#include "ui/platform/ui_state.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

void PullTitleBarOnScreen(QWidget* window)
{
    if (!window->isVisible() ||
        window->windowState().testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen |
                                           Qt::WindowMinimized))
        return;
    const QRect frame = window->frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr)
        screen = window->screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    if (frame.top() < area.top())
        window->move(frame.left(), area.top()); // move() places the frame
}

} // namespace

namespace uip {

void KeepTitleBarOnScreen(QWidget* window)
{
    // The window is the timers' context: they end with it.
    for (const int delay : {0, 250, 1000})
        QTimer::singleShot(delay, window, [window] { PullTitleBarOnScreen(window); });
}

} // namespace uip
