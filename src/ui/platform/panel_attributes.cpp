// Panel attributes, position and size. A top-level panel's left, top, width
// and height are those of its client area (without the window frame), both
// when set and when read; a strip reserved along its bottom edge (the main
// window's status line, panel_reserve.h) is not part of its height.
#include "ui/platform/layout_scale.h"
#include "ui/platform/panel_geometry.h"
#include "ui/platform/ui_state.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>

namespace {

int ZoomOf(const QWidget* w)
{
    const Qt::WindowStates state = w->windowState();
    if (state.testFlag(Qt::WindowMinimized))
        return VAL_MINIMIZE;
    if (state.testFlag(Qt::WindowMaximized))
        return VAL_MAXIMIZE;
    return VAL_NO_ZOOM;
}

int SetZoom(QWidget* w, int zoom)
{
    Qt::WindowStates state =
        w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    switch (zoom) {
    case VAL_NO_ZOOM: break;
    case VAL_MINIMIZE: state |= Qt::WindowMinimized; break;
    case VAL_MAXIMIZE: state |= Qt::WindowMaximized; break;
    default: return UIE_INVALID_VALUE;
    }
    w->setWindowState(state);
    return UIE_NO_ERROR;
}

// The area a panel is centred in: the screen for a top-level panel, the parent's client area for a
// child.
QRect CentringArea(const QWidget* w)
{
    if (!w->isWindow())
        return w->parentWidget()->rect();
    const QScreen* screen = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
    return screen == nullptr ? QRect() : screen->availableGeometry();
}

// What a panel's geometry is kept within: for a top-level panel the screens'
// available area, for a child (and without screens) the largest extent a
// widget can have either side of its parent's origin.
QRect PlacementArea(const QWidget* w)
{
    QRect area;
    if (w->isWindow()) {
        for (const QScreen* screen : QGuiApplication::screens())
            area = area.united(screen->availableGeometry());
    }
    if (area.isEmpty())
        area = QRect(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX, 2 * QWIDGETSIZE_MAX, 2 * QWIDGETSIZE_MAX);
    return area;
}

QRect Placed(const QWidget* w, std::int64_t left, std::int64_t top, std::int64_t width,
             std::int64_t height)
{
    return ClampPanelGeometry(PlacementArea(w), left, top, width, height);
}

} // namespace

int SetPanelAttribute(int panel, int attribute, int value)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    uip::Panel* p = uip::FindPanel(panel);
    QWidget* w = p == nullptr ? nullptr : p->widget.data();
    if (w == nullptr)
        return UIE_INVALID_PANEL;
    QRect g = w->geometry();
    // Sizes and a child's position are design pixels (uip::LayoutScale).
    if (attribute == ATTR_WIDTH || attribute == ATTR_HEIGHT ||
        ((attribute == ATTR_LEFT || attribute == ATTR_TOP) && !w->isWindow()))
        value = uip::ScaledLength(value);
    switch (attribute) {
    case ATTR_VISIBLE: return value != 0 ? DisplayPanel(panel) : HidePanel(panel);
    case ATTR_DIMMED: w->setEnabled(value == 0); return UIE_NO_ERROR;
    case ATTR_WINDOW_ZOOM: return SetZoom(w, value);
    // Each value is brought within the screens (PlacementArea) before it is set.
    case ATTR_LEFT: g.moveLeft(Placed(w, value, g.top(), g.width(), g.height()).left()); break;
    case ATTR_TOP: g.moveTop(Placed(w, g.left(), value, g.width(), g.height()).top()); break;
    case ATTR_WIDTH:
        if (value < 0)
            return UIE_INVALID_VALUE;
        g.setWidth(Placed(w, g.left(), g.top(), value, g.height()).width());
        break;
    case ATTR_HEIGHT:
        if (value < 0)
            return UIE_INVALID_VALUE;
        g.setHeight(Placed(w, g.left(), g.top(), g.width(), std::int64_t{value} + p->bottomReserve)
                        .height());
        break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    if (attribute == ATTR_LEFT || attribute == ATTR_TOP)
        p->placedByProgram = true;
    w->setGeometry(g);
    return UIE_NO_ERROR;
}

int SetPanelAttribute(int panel, int attribute, const std::string& value)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    const uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    if (attribute != ATTR_TITLE)
        return UIE_INVALID_ATTRIBUTE;
    p->widget->setWindowTitle(uip::ToQ(value));
    return UIE_NO_ERROR;
}

int GetPanelAttribute(int panel, int attribute, int& value)
{
    const uip::Panel* p = uip::FindPanel(panel);
    const QWidget* w = p == nullptr ? nullptr : p->widget.data();
    if (w == nullptr)
        return UIE_INVALID_PANEL;
    const QRect g = w->geometry();
    switch (attribute) {
    case ATTR_VISIBLE: value = w->isHidden() ? 0 : 1; break;
    case ATTR_DIMMED: value = w->testAttribute(Qt::WA_ForceDisabled) ? 1 : 0; break;
    case ATTR_WINDOW_ZOOM: value = ZoomOf(w); break;
    case ATTR_LEFT: value = w->isWindow() ? g.left() : uip::DesignLength(g.left()); break;
    case ATTR_TOP: value = w->isWindow() ? g.top() : uip::DesignLength(g.top()); break;
    case ATTR_WIDTH: value = uip::DesignLength(g.width()); break;
    case ATTR_HEIGHT: value = uip::DesignLength(g.height() - p->bottomReserve); break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    return UIE_NO_ERROR;
}

int GetPanelAttribute(int panel, int attribute, std::string& value)
{
    const uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    if (attribute != ATTR_TITLE)
        return UIE_INVALID_ATTRIBUTE;
    value = uip::FromQ(p->widget->windowTitle());
    return UIE_NO_ERROR;
}

int SetPanelPos(int panel, int top, int left)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    uip::Panel* p = uip::FindPanel(panel);
    QWidget* w = p == nullptr ? nullptr : p->widget.data();
    if (w == nullptr)
        return UIE_INVALID_PANEL;
    QRect g = w->geometry();
    if (!w->isWindow()) { // a child's position is in design pixels
        if (top != VAL_AUTO_CENTER)
            top = uip::ScaledLength(top);
        if (left != VAL_AUTO_CENTER)
            left = uip::ScaledLength(left);
    }
    if (top == VAL_AUTO_CENTER || left == VAL_AUTO_CENTER) {
        const QRect area = CentringArea(w);
        if (top == VAL_AUTO_CENTER)
            top = area.top() + (area.height() - (g.height() - p->bottomReserve)) / 2;
        if (left == VAL_AUTO_CENTER)
            left = area.left() + (area.width() - g.width()) / 2;
    }
    g.moveTopLeft(Placed(w, left, top, g.width(), g.height()).topLeft());
    w->setGeometry(g);
    p->placedByProgram = true;
    return UIE_NO_ERROR;
}

int SetPanelSize(int panel, int height, int width)
{
    const uip::CodeChange change; // focus moved by the program commits nothing
    const uip::Panel* p = uip::FindPanel(panel);
    QWidget* w = p == nullptr ? nullptr : p->widget.data();
    if (w == nullptr)
        return UIE_INVALID_PANEL;
    if (height < 0 || width < 0)
        return UIE_INVALID_VALUE;
    height = uip::ScaledLength(height); // design pixels
    width = uip::ScaledLength(width);
    // No larger than the screens, and a window keeps a part of itself on them.
    const QRect g = w->geometry();
    const QRect placed =
        Placed(w, g.left(), g.top(), width, std::int64_t{height} + p->bottomReserve);
    if (w->isWindow() && placed.topLeft() != g.topLeft())
        w->setGeometry(placed);
    else
        w->resize(placed.size());
    return UIE_NO_ERROR;
}
