/*
 * Keeps each panel's bottom strip in its record and resizes the widget by the change only, so
 * setting the same reserve twice leaves the height alone.
 */
#include "ui/platform/panel_reserve.h"

#include "ui/platform/ui_state.h"

int SetPanelBottomReserve(int panel, int pixels)
{
    uip::Panel* p = uip::FindPanel(panel);
    QWidget* w = p == nullptr ? nullptr : p->widget.data();
    if (w == nullptr)
        return UIE_INVALID_PANEL;
    if (pixels < 0)
        return UIE_INVALID_VALUE;
    // From 20 to 0 the window shrinks by 20; from 0 to 30 it grows by 30.
    const int change = pixels - p->bottomReserve;
    p->bottomReserve = pixels;
    w->resize(w->width(), w->height() + change);
    return UIE_NO_ERROR;
}

int PanelBottomReserve(int panel)
{
    const uip::Panel* p = uip::FindPanel(panel);
    return p == nullptr ? 0 : p->bottomReserve;
}
