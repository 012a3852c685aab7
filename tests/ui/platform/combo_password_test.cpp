// The combo box that stands in for a text field, and the masked password field.
#include "platform_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Reads the list through the Combo_ calls, taking the item count and then each item by index, so
// the test sees the program's view of the list rather than the widget's.
std::vector<std::string> Items(int panel, int control)
{
    int count = 0;
    Combo_GetComboAttribute(panel, control, COMBO_ATTR_ITEM_COUNT, count);
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        std::string text;
        Combo_GetValueFromIndex(panel, control, i, text);
        items.push_back(text);
    }
    return items;
}

} // namespace

TEST_F(PlatformTest, comboBoxTakesTheFieldsPlaceAndKeepsItsTextWhileTheListChanges)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    QWidget* field = ControlWidget(p, TCTRL_ADDRESS);
    const QRect geometry = field->geometry();
    SetCtrlVal(p, TCTRL_ADDRESS, "host.example");
    // The combo box is expected to take over the field's place, geometry, object name, accessible
    // name and 20-character entry limit, and the field is hidden.
    ASSERT_EQ(Combo_NewComboBox(p, TCTRL_ADDRESS), UIE_NO_ERROR);

    auto* combo = qobject_cast<QComboBox*>(ControlWidget(p, TCTRL_ADDRESS));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_TRUE(combo->isVisible());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(combo->geometry(), geometry);
    EXPECT_EQ(combo->objectName(), "TCTRL_ADDRESS");
    EXPECT_EQ(combo->accessibleName(), "address");
    EXPECT_EQ(combo->lineEdit()->maxLength(), 20);

    // Index 0 inserts at the front and -1 appends: "a" gives [a], "b" at -1 gives [a, b], "c" at 0
    // gives [c, a, b].
    EXPECT_EQ(Combo_InsertComboItem(p, TCTRL_ADDRESS, 0, "a"), UIE_NO_ERROR);
    Combo_InsertComboItem(p, TCTRL_ADDRESS, -1, "b");
    Combo_InsertComboItem(p, TCTRL_ADDRESS, 0, "c");
    EXPECT_EQ(Items(p, TCTRL_ADDRESS), (std::vector<std::string>{"c", "a", "b"}));
    int index = -2;
    Combo_GetIndexFromValue(p, TCTRL_ADDRESS, index, "a");
    EXPECT_EQ(index, 1);
    // Lookup is case-sensitive and gives -1 when nothing matches.
    Combo_GetIndexFromValue(p, TCTRL_ADDRESS, index, "A");
    EXPECT_EQ(index, -1);
    // Deletes one item from index 0, then with count -1 all items from index 0; on the empty list
    // both deleting and reading by index give UIE_INVALID_VALUE, while the text stays
    // "host.example".
    EXPECT_EQ(Combo_DeleteComboItem(p, TCTRL_ADDRESS, 0, 1), UIE_NO_ERROR);
    EXPECT_EQ(Items(p, TCTRL_ADDRESS), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Combo_DeleteComboItem(p, TCTRL_ADDRESS, 0, -1), UIE_NO_ERROR);
    EXPECT_TRUE(Items(p, TCTRL_ADDRESS).empty());
    EXPECT_EQ(Combo_DeleteComboItem(p, TCTRL_ADDRESS, 0, 1), UIE_INVALID_VALUE);
    std::string text;
    EXPECT_EQ(Combo_GetValueFromIndex(p, TCTRL_ADDRESS, 0, text), UIE_INVALID_VALUE);
    GetCtrlVal(p, TCTRL_ADDRESS, text);
    EXPECT_EQ(text, "host.example");

    int color = 0;
    EXPECT_EQ(Combo_SetComboAttribute(p, TCTRL_ADDRESS, COMBO_ATTR_BGCOLOR, 0xE0E0E0),
              UIE_NO_ERROR);
    Combo_GetComboAttribute(p, TCTRL_ADDRESS, COMBO_ATTR_BGCOLOR, color);
    EXPECT_EQ(color, 0xE0E0E0);
    // None of the program's calls above may raise a callback event.
    EXPECT_TRUE(Events().empty());

    // The operator's entry commits through the field's callback; right clicks reach it too.
    SetCtrlVal(p, TCTRL_ADDRESS, "");
    // Keys go to the combo box, which has the focus and hands them to its text part.
    QTest::keyClicks(combo, "10.0.0.1");
    // Return commits the typed text once, and a right click on the text part is reported as a
    // right click on the field's control id.
    QTest::keyClick(combo, Qt::Key_Return);
    QTest::mouseClick(combo->lineEdit(), Qt::RightButton);
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_ADDRESS, EVENT_COMMIT), 1);
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_ADDRESS, EVENT_RIGHT_CLICK), 1);
    GetCtrlVal(p, TCTRL_ADDRESS, text);
    EXPECT_EQ(text, "10.0.0.1");
    // Committed text is not added to the list.
    EXPECT_EQ(combo->count(), 0); // the list is the program's own

    ASSERT_EQ(Combo_DiscardComboBox(p, TCTRL_ADDRESS), UIE_NO_ERROR);
    // Runs pending deferred deletions so the discarded combo box is really gone before the panel's
    // direct QComboBox children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ControlWidget(p, TCTRL_ADDRESS), field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->objectName(), "TCTRL_ADDRESS");
    GetCtrlVal(p, TCTRL_ADDRESS, text);
    // Text typed while the combo box was in place carries over to the restored field.
    EXPECT_EQ(text, "10.0.0.1");
    EXPECT_EQ(
        PanelWidget(p)->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly).size(),
        1); // only the ring remains
    // With the combo box gone, the Combo_ calls reject the id as UIE_INVALID_CONTROL.
    EXPECT_EQ(Combo_InsertComboItem(p, TCTRL_ADDRESS, 0, "x"), UIE_INVALID_CONTROL);
}

TEST_F(PlatformTest, passwordFieldShowsOnlyMaskCharacters)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    ASSERT_EQ(PasswordCtrl_ConvertFromString(p, TCTRL_PASSWORD), UIE_NO_ERROR);
    auto* field = static_cast<QLineEdit*>(ControlWidget(p, TCTRL_PASSWORD));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    SetCtrlVal(p, TCTRL_PASSWORD, "secret");
    // Shows one mask character for each character of "secret", while GetCtrlVal still returns the
    // plain text.
    EXPECT_EQ(field->displayText(), "******");
    std::string text;
    GetCtrlVal(p, TCTRL_PASSWORD, text);
    EXPECT_EQ(text, "secret");

    // Changing the mask character redraws the text that is already there.
    PasswordCtrl_SetAttribute(p, TCTRL_PASSWORD, ATTR_PASSWORD_MASK_CHARACTER, '#');
    EXPECT_EQ(field->displayText(), "######");
    PasswordCtrl_SetAttribute(p, TCTRL_PASSWORD, ATTR_PASSWORD_MAX_LENGTH, 4);
    // The field is cleared so that the 4-character limit applies to typing from empty: "abcdef"
    // keeps only "abcd".
    SetCtrlVal(p, TCTRL_PASSWORD, "");
    QTest::keyClicks(field, "abcdef");
    GetCtrlVal(p, TCTRL_PASSWORD, text);
    EXPECT_EQ(text, "abcd");
    // Only a text field can be converted; a check box is refused.
    EXPECT_EQ(PasswordCtrl_ConvertFromString(p, TCTRL_CHECK), UIE_INVALID_CONTROL);
}
