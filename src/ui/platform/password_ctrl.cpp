// Password fields: a text field whose characters all show as one mask character.
#include "ui/platform/ui_state.h"

#include <QLineEdit>

namespace {

// rc is set before the lookup: UIE_INVALID_PANEL when the panel is missing, otherwise
// UIE_INVALID_CONTROL. That covers both a missing control and one that is not a text field.
QLineEdit* FieldOf(int panel, int control, int& rc)
{
    rc = uip::FindPanel(panel) == nullptr ? UIE_INVALID_PANEL : UIE_INVALID_CONTROL;
    const uip::Control* c = uip::FindControl(panel, control);
    if (c == nullptr || c->kind != uip::Kind::Text)
        return nullptr;
    // KindOf gives Kind::Text only to a QLineEdit, so this cast holds.
    return static_cast<QLineEdit*>(c->widget.data());
}

void SetMask(QLineEdit* field, int character)
{
    // The style's password character is chosen by style sheet only.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(character));
}

} // namespace

int PasswordCtrl_ConvertFromString(int panel, int control)
{
    int rc = 0;
    QLineEdit* field = FieldOf(panel, control, rc);
    if (field == nullptr)
        return rc;
    const uip::CodeChange guard;
    SetMask(field, '*');
    field->setEchoMode(QLineEdit::Password);
    // These hints ask input methods and on-screen keyboards not to predict, capitalise or keep the
    // typed text.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
    return UIE_NO_ERROR;
}

int PasswordCtrl_SetAttribute(int panel, int control, int attribute, int value)
{
    int rc = 0;
    QLineEdit* field = FieldOf(panel, control, rc);
    if (field == nullptr)
        return rc;
    const uip::CodeChange guard;
    switch (attribute) {
    case ATTR_PASSWORD_MAX_LENGTH:
        if (value < 0)
            return UIE_INVALID_VALUE;
        field->setMaxLength(value);
        return UIE_NO_ERROR;
    case ATTR_PASSWORD_MASK_CHARACTER:
        // Accepts Unicode code points from 1 up to 0x10FFFF; zero and negative values are
        // rejected.
        if (value <= 0 || value > 0x10FFFF)
            return UIE_INVALID_VALUE;
        SetMask(field, value);
        return UIE_NO_ERROR;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}
