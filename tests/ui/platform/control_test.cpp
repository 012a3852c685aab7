// Control values and attributes, set by the program and by the operator.
#include "platform_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

TEST_F(PlatformTest, valuesRoundTripPerControlKind)
{
    const int p = Load(0, RES_CONTROLS);
    int i = -99;
    double d = -99;
    std::string s;

    SetCtrlVal(p, TCTRL_CHECK, 1);
    GetCtrlVal(p, TCTRL_CHECK, i);
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(ControlWidget(p, TCTRL_CHECK))->isChecked());

    auto* ring = static_cast<QComboBox*>(ControlWidget(p, TCTRL_RING));
    SetCtrlVal(p, TCTRL_RING, 3);
    GetCtrlVal(p, TCTRL_RING, i);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(ring->currentIndex(), 3);
    // Index 7 lies past the ring's five items: the value is kept for GetCtrlVal, but the widget
    // shows no selection and a placeholder naming 7.
    SetCtrlVal(p, TCTRL_RING, 7); // beyond the five items: kept and shown as unknown
    GetCtrlVal(p, TCTRL_RING, i);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(ring->currentIndex(), -1);
    EXPECT_TRUE(ring->placeholderText().contains("7"));

    auto* spin = static_cast<QSpinBox*>(ControlWidget(p, TCTRL_SPIN));
    SetCtrlVal(p, TCTRL_SPIN, 50);
    GetCtrlVal(p, TCTRL_SPIN, i);
    EXPECT_EQ(i, 50);
    // Values outside the spin box range are kept and shown, not clamped to the minimum.
    SetCtrlVal(p, TCTRL_SPIN, 0); // below the minimum 1
    GetCtrlVal(p, TCTRL_SPIN, i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(spin->text(), "0");

    SetCtrlVal(p, TCTRL_TEXT, "Grüße");
    GetCtrlVal(p, TCTRL_TEXT, s);
    EXPECT_EQ(s, "Grüße");
    // The std::string overload is also cut to the capacity: 13 characters in, the first 10 back.
    SetCtrlVal(p, TCTRL_TEXT, std::string("0123456789ABC")); // capacity 10
    GetCtrlVal(p, TCTRL_TEXT, s);
    EXPECT_EQ(s, "0123456789");

    SetCtrlVal(p, TCTRL_LABEL, "Sensor 5");
    GetCtrlVal(p, TCTRL_LABEL, s);
    EXPECT_EQ(s, "Sensor 5");

    auto* numeric = static_cast<QLabel*>(ControlWidget(p, TCTRL_NUMERIC));
    SetCtrlVal(p, TCTRL_NUMERIC, -42);
    EXPECT_EQ(numeric->text(), "-42");
    GetCtrlVal(p, TCTRL_NUMERIC, i);
    EXPECT_EQ(i, -42);
    // The same numeric display takes both integers and doubles; 1234.0 is expected to show as
    // "1234", with no decimal point.
    SetCtrlVal(p, TCTRL_NUMERIC, 2.5);
    EXPECT_EQ(numeric->text(), "2.5");
    GetCtrlVal(p, TCTRL_NUMERIC, d);
    EXPECT_EQ(d, 2.5);
    SetCtrlVal(p, TCTRL_NUMERIC, 1234.0);
    EXPECT_EQ(numeric->text(), "1234");

    // Reading a string from a check box and writing a string to a ring are type mismatches; an id
    // from another panel resource is UIE_INVALID_CONTROL; an unknown panel handle is
    // UIE_INVALID_PANEL.
    EXPECT_EQ(GetCtrlVal(p, TCTRL_CHECK, s), UIE_INVALID_VALUE);
    EXPECT_EQ(SetCtrlVal(p, TCTRL_RING, "two"), UIE_INVALID_VALUE);
    EXPECT_EQ(SetCtrlVal(p, TPOPUP_TEXT, 1), UIE_INVALID_CONTROL);
    EXPECT_EQ(SetCtrlVal(p + 1000, TCTRL_CHECK, 1), UIE_INVALID_PANEL);
}

// A number reads as with fifteen significant digits; a whole one is not given
// an exponent below 1e15. A number wider than its display is cut like a text.
TEST_F(PlatformTest, numericDisplaysShowFifteenDigitsAndElideWhenTooNarrow)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    auto* numeric = static_cast<QLabel*>(ControlWidget(p, TCTRL_NUMERIC));
    // Widened first so that elision cannot change the text. Each value must match 'g' format with
    // precision 15: 999999999999999 has 15 digits and shows in full, 1e15 needs 16 digits and
    // becomes "1e+15", and 123456789012345678 becomes "1.23456789012346e+17".
    numeric->resize(2000, numeric->height());
    for (const double value : {1.0, -7.0, 65535.0, 4294967296.0, 999999999999999.0,
                               -999999999999999.0, 1e15, 123456789012345678.0, 0.1, -2.5e-7}) {
        SetCtrlVal(p, TCTRL_NUMERIC, value);
        EXPECT_EQ(numeric->text(), QString::number(value, 'g', 15)) << value;
    }

    // Narrowed to the width of "12", so the nine digits cannot fit: the text ends in an ellipsis
    // and the tool tip holds the whole number.
    numeric->resize(numeric->fontMetrics().horizontalAdvance(QStringLiteral("12")),
                    numeric->height());
    SetCtrlVal(p, TCTRL_NUMERIC, 123456789);
    EXPECT_TRUE(numeric->text().endsWith(QChar(0x2026))) << numeric->text().toStdString();
    EXPECT_EQ(numeric->toolTip(), "123456789");
    numeric->resize(2000, numeric->height());
    EXPECT_EQ(numeric->text(), "123456789");
}

TEST_F(PlatformTest, programChangesRunNoCallbackWhileOperatorActionsCommit)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    SetCtrlVal(p, TCTRL_CHECK, 1);
    SetCtrlVal(p, TCTRL_RING, 2);
    SetCtrlVal(p, TCTRL_SPIN, 5);
    SetCtrlVal(p, TCTRL_TEXT, "abc");
    SetCtrlVal(p, TCTRL_ADDRESS, "host");
    SetCtrlAttribute(p, TCTRL_BUTTON, ATTR_DIMMED, 1);
    SetCtrlAttribute(p, TCTRL_BUTTON, ATTR_DIMMED, 0);
    // Setting values and toggling ATTR_DIMMED from the program must not raise any event.
    EXPECT_TRUE(Events().empty());

    QTest::mouseClick(ControlWidget(p, TCTRL_CHECK), Qt::LeftButton, {}, QPoint(8, 10)); // box
    QTest::mouseClick(ControlWidget(p, TCTRL_BUTTON), Qt::LeftButton);
    // Keyboard steps start from the values set above: the ring goes from 2 to 3 and the spin box
    // from 5 to 6, each with one commit.
    QTest::keyClick(ControlWidget(p, TCTRL_RING), Qt::Key_Down);
    QTest::keyClick(ControlWidget(p, TCTRL_SPIN), Qt::Key_Up);
    for (int id : {TCTRL_CHECK, TCTRL_BUTTON, TCTRL_RING, TCTRL_SPIN})
        EXPECT_EQ(Count(UiEventRecord::Control, id, EVENT_COMMIT), 1) << "control " << id;
    int value = 0;
    GetCtrlVal(p, TCTRL_RING, value);
    EXPECT_EQ(value, 3);
    GetCtrlVal(p, TCTRL_SPIN, value);
    EXPECT_EQ(value, 6);

    // A text field commits on Return, and when it is left after a change.
    QWidget* text = ControlWidget(p, TCTRL_TEXT);
    // Typing "de" appends to "abc" without committing; Return commits once.
    QTest::keyClicks(text, "de");
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_TEXT, EVENT_COMMIT), 0);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_TEXT, EVENT_COMMIT), 1);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(text, &leave);
    // Leaving with no change since the last commit adds no second commit.
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_TEXT, EVENT_COMMIT), 1);
    QTest::keyClicks(text, "f");
    QFocusEvent otherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // A focus loss caused by another window becoming active does not count as leaving, even after
    // a change.
    QCoreApplication::sendEvent(text, &otherWindow); // not leaving the field
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_TEXT, EVENT_COMMIT), 1);
    // A real leave after the change to "abcdef" commits a second time.
    QCoreApplication::sendEvent(text, &leave);
    EXPECT_EQ(Count(UiEventRecord::Control, TCTRL_TEXT, EVENT_COMMIT), 2);
    std::string s;
    GetCtrlVal(p, TCTRL_TEXT, s);
    EXPECT_EQ(s, "abcdef");
}

TEST_F(PlatformTest, heldRingAndSpinValuesLastUntilTheOperatorPicksAnother)
{
    const int p = Load(0, RES_CONTROLS);
    DisplayPanel(p);
    SetCtrlVal(p, TCTRL_RING, 7);
    SetCtrlVal(p, TCTRL_SPIN, 0);
    // Keys start from the widget's own position, not the held value: the ring held at 7 goes to
    // index 0, and the spin box held at 0 goes to 2, one step above its minimum of 1.
    QTest::keyClick(ControlWidget(p, TCTRL_RING), Qt::Key_Down);
    QTest::keyClick(ControlWidget(p, TCTRL_SPIN), Qt::Key_Up);
    int value = -1;
    GetCtrlVal(p, TCTRL_RING, value);
    EXPECT_EQ(value, 0);
    GetCtrlVal(p, TCTRL_SPIN, value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(static_cast<QSpinBox*>(ControlWidget(p, TCTRL_SPIN))->text(), "2");
}

TEST_F(PlatformTest, controlAttributesReadBackAndShow)
{
    const int p = Load(0, RES_CONTROLS);
    int value = -1;
    SetCtrlAttribute(p, TCTRL_BUTTON, ATTR_DIMMED, 1);
    GetCtrlAttribute(p, TCTRL_BUTTON, ATTR_DIMMED, value);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(ControlWidget(p, TCTRL_BUTTON)->isEnabled());

    SetCtrlAttribute(p, TCTRL_LED, ATTR_VISIBLE, 0);
    GetCtrlAttribute(p, TCTRL_LED, ATTR_VISIBLE, value);
    EXPECT_EQ(value, 0);
    SetCtrlAttribute(p, TCTRL_LED, ATTR_VISIBLE, 1);
    GetCtrlAttribute(p, TCTRL_LED, ATTR_VISIBLE, value);
    EXPECT_EQ(value, 1);

    for (int id : {TCTRL_LABEL, TCTRL_TEXT}) {
        QWidget* w = ControlWidget(p, id);
        // Colours are 0xRRGGBB integers that read back unchanged and set the background and
        // foreground palette roles, so 0xFFFF80 becomes QColor(0xFF, 0xFF, 0x80).
        EXPECT_EQ(SetCtrlAttribute(p, id, ATTR_TEXT_BGCOLOR, 0xFFFF80), UIE_NO_ERROR);
        GetCtrlAttribute(p, id, ATTR_TEXT_BGCOLOR, value);
        EXPECT_EQ(value, 0xFFFF80);
        EXPECT_EQ(w->palette().color(w->backgroundRole()), QColor(0xFF, 0xFF, 0x80));
        EXPECT_EQ(SetCtrlAttribute(p, id, ATTR_TEXT_COLOR, 0x102030), UIE_NO_ERROR);
        GetCtrlAttribute(p, id, ATTR_TEXT_COLOR, value);
        EXPECT_EQ(value, 0x102030);
        EXPECT_EQ(w->palette().color(w->foregroundRole()), QColor(0x10, 0x20, 0x30));
    }
    // The label must fill its background, or the background colour set above would not be painted.
    EXPECT_TRUE(ControlWidget(p, TCTRL_LABEL)->autoFillBackground());

    SetCtrlAttribute(p, TCTRL_TEXT, ATTR_MAX_ENTRY_LENGTH, 5);
    GetCtrlAttribute(p, TCTRL_TEXT, ATTR_MAX_ENTRY_LENGTH, value);
    EXPECT_EQ(value, 5);
    // The new entry limit of 5 also cuts text set by the program: "abcdefgh" reads back as
    // "abcde".
    SetCtrlVal(p, TCTRL_TEXT, "abcdefgh");
    std::string s;
    GetCtrlVal(p, TCTRL_TEXT, s);
    EXPECT_EQ(s, "abcde");

    // Attributes that do not apply to a label are refused, and no attribute call raises an event.
    EXPECT_EQ(SetCtrlAttribute(p, TCTRL_LABEL, ATTR_INTERVAL, 1.0), UIE_INVALID_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(p, TCTRL_LABEL, ATTR_MAX_ENTRY_LENGTH, 5), UIE_INVALID_ATTRIBUTE);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PlatformTest, panelHiddenByTheProgramDoesNotCommitItsChangedField)
{
    // Hiding the panel moves the focus on to the other panel in the same window.
    const int main = Load(0, RES_MAIN);
    const int p = Load(main, RES_CONTROLS);
    const int other = Load(main, RES_CONTROLS);
    for (int panel : {main, p, other})
        DisplayPanel(panel);
    // Waits for the window to become active, because a widget only takes focus in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(PanelWidget(main)));
    QWidget* text = ControlWidget(p, TCTRL_TEXT);
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());
    QTest::keyClicks(text, "typed");
    // Hiding the panel while "typed" is still uncommitted moves the focus away from the field, yet
    // must not commit it.
    HidePanel(p);
    EXPECT_FALSE(text->hasFocus());
    EXPECT_TRUE(Events().empty());
}
