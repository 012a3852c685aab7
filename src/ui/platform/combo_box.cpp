// The combo box that stands in for a text field: an editable QComboBox in the
// field's place whose drop-down list the program fills (the history of entries).
// Its text is the control's value and is never changed by list operations.
#include "ui/platform/ui_state.h"

#include "ui/platform/contrast.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace {

// Sets rc before the lookup so that a failing caller returns UIE_INVALID_PANEL when the panel is
// unknown and UIE_INVALID_CONTROL otherwise, including when the control exists but is not a combo.
// The static_cast relies on Kind::Combo always holding a QComboBox.
QComboBox* ComboOf(int panel, int control, int& rc)
{
    rc = uip::FindPanel(panel) == nullptr ? UIE_INVALID_PANEL : UIE_INVALID_CONTROL;
    uip::Control* c = uip::FindControl(panel, control);
    if (c == nullptr || c->kind != uip::Kind::Combo)
        return nullptr;
    return static_cast<QComboBox*>(c->widget.data());
}

// Changes the list while the text and its edited state stay as they are
// (Qt selects the first item added to an empty list, and moves the current
// item when it is removed).
template <typename Change> void ChangeList(QComboBox* combo, Change change)
{
    const uip::CodeChange guard;
    QLineEdit* entry = combo->lineEdit();
    // The text and its modified flag are read before the change because inserting into an empty
    // list makes the new item current and replaces the edit text. For example, with the text "abc"
    // in an empty list, inserting "x" makes the text "x" until it is put back below.
    const QString text = entry->text();
    const bool modified = entry->isModified();
    change();
    // The text is put back only when the change replaced it, so an unchanged text is not set
    // again.
    if (entry->text() != text)
        combo->setEditText(text);
    // Restored in every case because setting a line edit's text clears its modified flag.
    entry->setModified(modified);
}

// WA_ForceDisabled and isHidden report the source's own disabled and hidden settings rather than
// those inherited from a hidden or disabled parent, so the copy keeps the same explicit state.
void CopyLook(QWidget* from, QWidget* to)
{
    to->setGeometry(from->geometry());
    to->setObjectName(from->objectName());
    to->setAccessibleName(from->accessibleName());
    to->setAccessibleDescription(from->accessibleDescription());
    to->setToolTip(from->toolTip());
    to->setWhatsThis(from->whatsThis());
    to->setFont(from->font());
    to->setFocusPolicy(from->focusPolicy());
    to->setEnabled(!from->testAttribute(Qt::WA_ForceDisabled));
    to->setVisible(!from->isHidden());
}

} // namespace

// Only a Text control is converted, and converting an existing combo succeeds without doing
// anything. The line edit is not deleted but hidden and kept in plainField so that
// Combo_DiscardComboBox can put it back.
int Combo_NewComboBox(int panel, int control)
{
    uip::Control* c = uip::FindControl(panel, control);
    if (c == nullptr)
        return uip::FindPanel(panel) == nullptr ? UIE_INVALID_PANEL : UIE_INVALID_CONTROL;
    if (c->kind == uip::Kind::Combo)
        return UIE_NO_ERROR;
    if (c->kind != uip::Kind::Text)
        return UIE_INVALID_CONTROL;
    auto* field = static_cast<QLineEdit*>(c->widget.data());
    const uip::CodeChange guard;
    // A sibling of the field in the same parent, so the geometry copied from the field places it
    // exactly over it.
    auto* combo = new QComboBox(field->parentWidget());
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // the program keeps the list itself
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    QLineEdit* entry = combo->lineEdit();
    entry->setMaxLength(field->maxLength());
    entry->setAccessibleName(field->accessibleName());
    combo->setPalette(field->palette());
    combo->setEditText(field->text());
    CopyLook(field, combo);
    // Puts the combo directly after the hidden field in the tab chain, so tabbing reaches it where
    // the field was.
    QWidget::setTabOrder(field, combo);
    field->hide();
    // The combo took the field's object name in CopyLook; the suffix keeps the two widgets from
    // sharing that name.
    field->setObjectName(field->objectName() + QStringLiteral("_field"));
    c->plainField = field;
    c->widget = combo;
    c->kind = uip::Kind::Combo;
    if (c->callback != nullptr)
        uip::WatchControl(combo, panel, control);
    uip::WireControl(panel, control);
    return UIE_NO_ERROR;
}

// Reverses Combo_NewComboBox. The combo's current text and its name, enabled state and visibility
// go back to the kept field, and the combo is disposed of. A combo that has no kept field cannot
// be discarded.
int Combo_DiscardComboBox(int panel, int control)
{
    int rc = 0;
    QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    uip::Control* c = uip::FindControl(panel, control);
    QLineEdit* field = c->plainField;
    if (field == nullptr)
        return UIE_INVALID_CONTROL; // a combo box of the resource file stays
    const uip::CodeChange guard;
    field->setText(combo->currentText());
    field->setObjectName(combo->objectName());
    field->setEnabled(!combo->testAttribute(Qt::WA_ForceDisabled));
    field->setVisible(!combo->isHidden());
    c->widget = field;
    c->kind = uip::Kind::Text;
    c->plainField = nullptr;
    uip::DisposeWidget(combo);
    return UIE_NO_ERROR;
}

int Combo_InsertComboItem(int panel, int control, int index, const std::string& text)
{
    int rc = 0;
    QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    if (index < -1)
        return UIE_INVALID_VALUE;
    // Appends for -1 and for any index past the end; for example, a count of 3 and an index of 7
    // insert at 3.
    const int at = index == -1 || index > combo->count() ? combo->count() : index;
    ChangeList(combo, [&] { combo->insertItem(at, uip::ToQ(text)); });
    return UIE_NO_ERROR;
}

int Combo_DeleteComboItem(int panel, int control, int index, int count)
{
    int rc = 0;
    QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    if (index < 0 || index >= combo->count() || count < -1)
        return UIE_INVALID_VALUE;
    // A count of -1, or one larger than the number of items from index to the end, deletes to the
    // end. For example, with 5 items, index 3 and count 10, available is 2 and two items go. A
    // count of 0 deletes nothing and succeeds.
    const int available = combo->count() - index;
    const int n = count == -1 || count > available ? available : count;
    ChangeList(combo, [&] {
        for (int i = 0; i < n; ++i)
            combo->removeItem(index);
    });
    return UIE_NO_ERROR;
}

int Combo_GetIndexFromValue(int panel, int control, int& index, const std::string& text)
{
    int rc = 0;
    const QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    // An exact, case-sensitive match; index becomes -1 when no item matches, and the call still
    // returns no error.
    index = combo->findText(uip::ToQ(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return UIE_NO_ERROR;
}

int Combo_GetValueFromIndex(int panel, int control, int index, std::string& text)
{
    int rc = 0;
    const QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    if (index < 0 || index >= combo->count())
        return UIE_INVALID_VALUE;
    text = uip::FromQ(combo->itemText(index));
    return UIE_NO_ERROR;
}

int Combo_GetComboAttribute(int panel, int control, int attribute, int& value)
{
    int rc = 0;
    const QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    switch (attribute) {
    case COMBO_ATTR_ITEM_COUNT: value = combo->count(); return UIE_NO_ERROR;
    case COMBO_ATTR_BGCOLOR:
        // Read from the line edit's Base colour, which Combo_SetComboAttribute sets on both the
        // combo and its line edit.
        value = uip::RgbFromColor(combo->lineEdit()->palette().color(QPalette::Base));
        return UIE_NO_ERROR;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}

int Combo_SetComboAttribute(int panel, int control, int attribute, int value)
{
    int rc = 0;
    QComboBox* combo = ComboOf(panel, control, rc);
    if (combo == nullptr)
        return rc;
    if (attribute != COMBO_ATTR_BGCOLOR)
        return UIE_INVALID_ATTRIBUTE;
    const QColor color = uip::ColorFromRgb(value);
    // The line edit has a palette of its own, so both parts get the colour. Each part's text
    // colour is chosen against that part's own current Text colour.
    for (QWidget* part : {static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->lineEdit())}) {
        QPalette palette = part->palette();
        const QColor text = uip::ReadableTextOn(color, palette.color(QPalette::Text));
        palette.setColor(QPalette::Base, color);
        palette.setColor(QPalette::Button, color);
        palette.setColor(QPalette::Text, text); // the colours come together
        palette.setColor(QPalette::ButtonText, text);
        part->setPalette(palette);
    }
    return UIE_NO_ERROR;
}
