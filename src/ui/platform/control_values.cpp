// Control values. Check boxes, rings, spin boxes, numeric displays and LEDs
// hold numbers; text fields, text displays, captions and combo boxes hold
// texts (a number given to them is shown in decimal). Setting a value never
// runs a callback.
#include "ui/platform/display_text.h"
#include "ui/platform/ui_state.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using uip::Control;
using uip::Kind;

// Examples: 42.0 gives "42", -0.0 gives "0", 0.1 gives "0.1" through 'g' with 15 digits, and 1e15
// is past the integer branch and gives "1e+15".
QString FormatNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    // A whole number of at most 15 digits reads the same in 'g' with 15
    // digits; counts (samples, rows) are shown without a floating-point
    // conversion.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

int ToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // NaN gives 0. Out-of-range values clamp to the int limits before rounding, and halves round
    // away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(std::clamp(value, double{INT_MIN}, double{INT_MAX})));
}

// Texts of the controls that hold one; false for the others.
bool TextOf(const Control& c, QString& text)
{
    QWidget* w = c.widget;
    switch (c.kind) {
    case Kind::Text: text = static_cast<QLineEdit*>(w)->text(); return true;
    case Kind::Label:
    case Kind::Numeric:
    // Display controls report the text they show, not their stored number.
    case Kind::Led: text = uip::DisplayText(static_cast<QLabel*>(w)); return true;
    case Kind::Combo:
    case Kind::Ring: text = static_cast<QComboBox*>(w)->currentText(); return true;
    case Kind::TextBox:
        // A text box may be either widget class; qobject_cast picks the plain one, and anything
        // else is treated as a QTextEdit.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            text = plain->toPlainText();
        else
            text = static_cast<QTextEdit*>(w)->toPlainText();
        return true;
    case Kind::Button: text = static_cast<QAbstractButton*>(w)->text(); return true;
    default: return false;
    }
}

int SetText(Control& c, const QString& text)
{
    QWidget* w = c.widget;
    switch (c.kind) {
    case Kind::Text: static_cast<QLineEdit*>(w)->setText(text); return UIE_NO_ERROR;
    case Kind::Label: uip::SetDisplayText(static_cast<QLabel*>(w), text); return UIE_NO_ERROR;
    // Only the edit text changes; the drop-down list stays as it is.
    case Kind::Combo: static_cast<QComboBox*>(w)->setEditText(text); return UIE_NO_ERROR;
    case Kind::Button: static_cast<QAbstractButton*>(w)->setText(text); return UIE_NO_ERROR;
    case Kind::TextBox:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setPlainText(text);
        else
            static_cast<QTextEdit*>(w)->setPlainText(text);
        return UIE_NO_ERROR;
    // Check boxes, rings, spin boxes, numeric displays and LEDs take no text, so they fail here.
    default: return UIE_INVALID_VALUE;
    }
}

int SetInt(Control& c, int value)
{
    QWidget* w = c.widget;
    switch (c.kind) {
    case Kind::CheckBox: static_cast<QCheckBox*>(w)->setChecked(value != 0); return UIE_NO_ERROR;
    case Kind::Ring: {
        auto* ring = static_cast<QComboBox*>(w);
        // An index outside the list is kept rather than refused. For example, with 3 items and a
        // value of 7, the ring shows no item, its placeholder reads "unknown (7)", and GetInt
        // reports 7.
        c.holding = value < 0 || value >= ring->count();
        c.held = value;
        if (c.holding)
            ring->setPlaceholderText(QStringLiteral("unknown (%1)").arg(value));
        ring->setCurrentIndex(c.holding ? -1 : value);
        return UIE_NO_ERROR;
    }
    case Kind::Spin: {
        // A value outside the range is kept and shown in place of the minimum.
        auto* spin = static_cast<QSpinBox*>(w);
        c.holding = value < spin->minimum() || value > spin->maximum();
        c.held = value;
        // With a range of 0 to 10 and a value of 15, the spin box is set to 0, and its special
        // value text shows "15" while it sits at the minimum.
        if (c.holding) {
            spin->setValue(spin->minimum());
            spin->setSpecialValueText(QString::number(value));
        } else {
            // Cleared before the value is set, so an in-range value equal to the minimum shows as
            // its own number.
            spin->setSpecialValueText(QString());
            spin->setValue(value);
        }
        return UIE_NO_ERROR;
    }
    case Kind::Numeric:
        c.number = value;
        c.numberIsDouble = false;
        uip::SetDisplayText(static_cast<QLabel*>(w), QString::number(value));
        return UIE_NO_ERROR;
    case Kind::Led:
        // Stored as 0 or 1; only the stored number changes here.
        c.number = value != 0 ? 1 : 0;
        c.numberIsDouble = false;
        return UIE_NO_ERROR;
    // Other kinds get the number as decimal text; kinds that take no text return
    // UIE_INVALID_VALUE.
    default: return SetText(c, QString::number(value));
    }
}

int GetInt(const Control& c, int& value)
{
    QWidget* w = c.widget;
    switch (c.kind) {
    case Kind::CheckBox: value = static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0; return 0;
    case Kind::Ring: {
        const int index = static_cast<QComboBox*>(w)->currentIndex();
        // The held value is reported only while no item is shown; once an item is current, its
        // index wins.
        value = index < 0 && c.holding ? c.held : index;
        return UIE_NO_ERROR;
    }
    case Kind::Spin:
        value = c.holding ? c.held : static_cast<QSpinBox*>(w)->value();
        return UIE_NO_ERROR;
    case Kind::Numeric:
    case Kind::Led: value = ToInt(c.number); return UIE_NO_ERROR;
    default: {
        QString text;
        bool ok = false;
        if (TextOf(c, text))
            value = text.trimmed().toInt(&ok);
        return ok ? UIE_NO_ERROR : UIE_INVALID_VALUE;
    }
    }
}

Control* Find(int panel, int control, int& rc)
{
    rc = uip::FindPanel(panel) == nullptr ? UIE_INVALID_PANEL : UIE_INVALID_CONTROL;
    return uip::FindControl(panel, control);
}

} // namespace

int SetCtrlVal(int panel, int control, int value)
{
    int rc = 0;
    Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    const uip::CodeChange change;
    return SetInt(*c, value);
}

// Every control is set even after a failure, all inside one CodeChange, and the first error is
// returned. A count of 0 or less sets nothing.
int SetCtrlVals(int panel, const int* controls, const int* values, int count)
{
    uip::Panel* p = uip::FindPanel(panel);
    if (p == nullptr)
        return UIE_INVALID_PANEL;
    const uip::CodeChange change;
    int rc = UIE_NO_ERROR;
    for (int i = 0; i < count; ++i) {
        const auto it = p->controls.find(controls[i]);
        // A control whose widget no longer exists counts as invalid.
        const int one = it == p->controls.end() || it->second.widget.isNull()
                            ? UIE_INVALID_CONTROL
                            : SetInt(it->second, values[i]);
        if (rc == UIE_NO_ERROR)
            rc = one;
    }
    return rc;
}

int SetCtrlVal(int panel, int control, double value)
{
    int rc = 0;
    Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    const uip::CodeChange change;
    switch (c->kind) {
    case Kind::Numeric:
        // A numeric display keeps the exact double and marks it as such; for example, 1.25 is
        // shown as "1.25".
        c->number = value;
        c->numberIsDouble = true;
        uip::SetDisplayText(static_cast<QLabel*>(c->widget.data()), FormatNumber(value));
        return UIE_NO_ERROR;
    case Kind::CheckBox:
    case Kind::Ring:
    case Kind::Spin:
    // These kinds round through ToInt; for example, 1.6 selects ring item 2.
    case Kind::Led: return SetInt(*c, ToInt(value));
    default: return SetText(*c, FormatNumber(value));
    }
}

int SetCtrlVal(int panel, int control, const std::string& value)
{
    int rc = 0;
    Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    const uip::CodeChange change;
    return SetText(*c, uip::ToQ(value));
}

int SetCtrlVal(int panel, int control, const char* value)
{
    // Checked first because constructing a std::string from a null pointer is undefined.
    if (value == nullptr)
        return UIE_INVALID_VALUE;
    return SetCtrlVal(panel, control, std::string(value));
}

int GetCtrlVal(int panel, int control, int& value)
{
    int rc = 0;
    const Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    return GetInt(*c, value);
}

int GetCtrlVal(int panel, int control, double& value)
{
    int rc = 0;
    const Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    if (c->kind == Kind::Numeric) {
        value = c->number;
        return UIE_NO_ERROR;
    }
    QString text;
    // LEDs and rings go through GetInt, because a ring's text is an item text and not its index.
    if (c->kind != Kind::Led && c->kind != Kind::Ring && TextOf(*c, text)) {
        bool ok = false;
        value = text.trimmed().toDouble(&ok);
        return ok ? UIE_NO_ERROR : UIE_INVALID_VALUE;
    }
    int number = 0;
    rc = GetInt(*c, number);
    if (rc == UIE_NO_ERROR)
        value = number;
    return rc;
}

int GetCtrlVal(int panel, int control, std::string& value)
{
    int rc = 0;
    const Control* c = Find(panel, control, rc);
    if (c == nullptr)
        return rc;
    QString text;
    // A spin box has no text in TextOf; its number comes from GetInt, so a held out-of-range value
    // is reported.
    if (c->kind == Kind::Spin) {
        int number = 0;
        GetInt(*c, number);
        text = QString::number(number);
    } else if (!TextOf(*c, text)) {
        return UIE_INVALID_VALUE;
    }
    value = uip::FromQ(text);
    return UIE_NO_ERROR;
}
