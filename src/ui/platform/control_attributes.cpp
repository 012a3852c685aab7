// Control attributes: dimmed, visible, colours, timer interval and enabled
// state, maximum entry length. Setting an attribute never runs a callback.
#include "ui/platform/ui_state.h"

#include "ui/platform/contrast.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <climits>
#include <cmath>

namespace {

using uip::Control;
using uip::Kind;

// Goes through ApplyTextBackground so that the text colour is adjusted to read on the new
// background.
void ApplyBackground(QWidget* w, int rgb)
{
    uip::ApplyTextBackground(w, uip::ColorFromRgb(rgb));
}

// Sets both the widget's foreground role and Text, so the colour applies whichever of the two the
// widget paints its text with. No contrast check is made here.
void ApplyForeground(QWidget* w, int rgb)
{
    const QColor color = uip::ColorFromRgb(rgb);
    QPalette palette = w->palette();
    palette.setColor(w->foregroundRole(), color);
    palette.setColor(QPalette::Text, color);
    w->setPalette(palette);
}

// The line edit of a Text or Combo control; null for any other kind, which the callers reject as
// UIE_INVALID_ATTRIBUTE.
QLineEdit* EntryOf(const Control& c)
{
    if (c.kind == Kind::Text)
        return static_cast<QLineEdit*>(c.widget.data());
    if (c.kind == Kind::Combo)
        return static_cast<QComboBox*>(c.widget.data())->lineEdit();
    return nullptr;
}

int IntervalMs(double seconds)
{
    if (std::isnan(seconds) || seconds < 0)
        return -1;
    // Clamped to INT_MAX before rounding so that a huge number of seconds cannot overflow int. For
    // example, 0.0015 s gives 1.5 ms, rounded to 2.
    return static_cast<int>(std::lround(std::min(seconds * 1000.0, double{INT_MAX})));
}

Control* Find(int panel, int control, int& rc)
{
    rc = uip::FindPanel(panel) == nullptr ? UIE_INVALID_PANEL : UIE_INVALID_CONTROL;
    return uip::FindControl(panel, control);
}

int SetTimerInterval(Control& c, double seconds)
{
    const int ms = IntervalMs(seconds);
    // The kind is checked before the value, so a non-timer reports UIE_INVALID_ATTRIBUTE even for
    // a negative interval.
    if (c.kind != Kind::Timer)
        return UIE_INVALID_ATTRIBUTE;
    if (ms < 0)
        return UIE_INVALID_VALUE;
    c.timer->setInterval(ms); // an active timer starts its interval again
    return UIE_NO_ERROR;
}

} // namespace

// Widgets that paint their background from the Window role (captions, check
// boxes) paint it only with autoFillBackground. A fixed background takes a
// fixed text colour with it: the one the widget has where that reads on it,
// else black or white, so that a dark palette's light text never lands on a
// light background.
void uip::ApplyTextBackground(QWidget* w, const QColor& color)
{
    QPalette palette = w->palette();
    const QColor text = ReadableTextOn(color, palette.color(w->foregroundRole()));
    palette.setColor(w->backgroundRole(), color);
    palette.setColor(w->foregroundRole(), text);
    palette.setColor(QPalette::Text, text);
    // A combo paints its edit area from Base and its arrow part from Button, so these take the
    // colours too.
    if (qobject_cast<QComboBox*>(w) != nullptr) {
        palette.setColor(QPalette::Base, color);
        palette.setColor(QPalette::Button, color);
        palette.setColor(QPalette::ButtonText, text);
    }
    w->setPalette(palette);
    // Turned on only for Window-role widgets; others, such as line edits, already paint their Base
    // background.
    if (w->backgroundRole() == QPalette::Window)
        w->setAutoFillBackground(true);
}

int SetCtrlAttribute(int panel, int control, int attribute, int value)
{
    int rc = 0;
    Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    const uip::CodeChange change;
    QWidget* w = c->widget;
    switch (attribute) {
    case ATTR_DIMMED: w->setEnabled(value == 0); return UIE_NO_ERROR;
    case ATTR_VISIBLE:
        if (c->kind != Kind::Timer) // a timer control is never shown
            w->setVisible(value != 0);
        return UIE_NO_ERROR;
    case ATTR_TEXT_BGCOLOR:
        // Masked to 24 bits and stored so that GetCtrlAttribute returns the colour that was set;
        // for example, 0x12FF0000 is stored as 0xFF0000.
        c->bgColor = value & 0xFFFFFF;
        ApplyBackground(w, c->bgColor);
        return UIE_NO_ERROR;
    case ATTR_TEXT_COLOR:
        c->textColor = value & 0xFFFFFF;
        ApplyForeground(w, c->textColor);
        return UIE_NO_ERROR;
    // The int converts to seconds as a double, so 2 gives an interval of 2000 ms.
    case ATTR_INTERVAL: return SetTimerInterval(*c, value);
    case ATTR_ENABLED:
        if (c->kind != Kind::Timer)
            return UIE_INVALID_ATTRIBUTE;
        if (value == 0)
            c->timer->stop();
        else if (!c->timer->isActive())
            c->timer->start();
        return UIE_NO_ERROR;
    case ATTR_MAX_ENTRY_LENGTH: {
        QLineEdit* entry = EntryOf(*c);
        if (entry == nullptr)
            return UIE_INVALID_ATTRIBUTE;
        if (value < 0)
            return UIE_INVALID_VALUE;
        entry->setMaxLength(value);
        return UIE_NO_ERROR;
    }
    default: return UIE_INVALID_ATTRIBUTE;
    }
}

// Attributes other than the interval are rounded to int, with NaN taken as 0. For example,
// ATTR_DIMMED with 0.6 becomes 1 and dims the control.
int SetCtrlAttribute(int panel, int control, int attribute, double value)
{
    if (attribute != ATTR_INTERVAL)
        return SetCtrlAttribute(panel, control, attribute,
                                std::isnan(value) ? 0 : static_cast<int>(std::lround(value)));
    int rc = 0;
    Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    return SetTimerInterval(*c, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, int& value)
{
    int rc = 0;
    const Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    const QWidget* w = c->widget;
    switch (attribute) {
    // Reports the control's own disabled setting, not a disabled state inherited from a parent.
    case ATTR_DIMMED: value = w->testAttribute(Qt::WA_ForceDisabled) ? 1 : 0; break;
    case ATTR_VISIBLE: value = c->kind != Kind::Timer && !w->isHidden() ? 1 : 0; break;
    case ATTR_TEXT_BGCOLOR:
        // A stored colour wins, since colours set here are never negative; otherwise the palette's
        // colour is reported.
        value = c->bgColor >= 0 ? c->bgColor
                                : uip::RgbFromColor(w->palette().color(w->backgroundRole()));
        break;
    case ATTR_TEXT_COLOR:
        value = c->textColor >= 0 ? c->textColor
                                  : uip::RgbFromColor(w->palette().color(w->foregroundRole()));
        break;
    case ATTR_INTERVAL:
        if (c->kind != Kind::Timer)
            return UIE_INVALID_ATTRIBUTE;
        // Rounded to whole seconds; for example, 1500 ms gives 1.5, which rounds to 2.
        value = static_cast<int>(std::lround(c->timer->interval() / 1000.0));
        break;
    case ATTR_ENABLED:
        if (c->kind != Kind::Timer)
            return UIE_INVALID_ATTRIBUTE;
        value = c->timer->isActive() ? 1 : 0;
        break;
    case ATTR_MAX_ENTRY_LENGTH: {
        const QLineEdit* entry = EntryOf(*c);
        if (entry == nullptr)
            return UIE_INVALID_ATTRIBUTE;
        value = entry->maxLength();
        break;
    }
    default: return UIE_INVALID_ATTRIBUTE;
    }
    return UIE_NO_ERROR;
}

int GetCtrlAttribute(int panel, int control, int attribute, double& value)
{
    if (attribute != ATTR_INTERVAL) {
        int number = 0;
        const int rc = GetCtrlAttribute(panel, control, attribute, number);
        // On an error, value is left as it was.
        if (rc == UIE_NO_ERROR)
            value = number;
        return rc;
    }
    int rc = 0;
    const Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    if (c->kind != Kind::Timer)
        return UIE_INVALID_ATTRIBUTE;
    // Exact seconds, unlike the int overload; for example, 1500 ms gives 1.5.
    value = c->timer->interval() / 1000.0;
    return UIE_NO_ERROR;
}
