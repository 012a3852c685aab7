// What a screen reader says for each control, window and menu: names begin
// with what the operator sees (a button's text, a field's caption), carry no
// role word (the reader says the role itself: "Try connection, push button"),
// windows are named as their titles, and no two items of a menu share a
// mnemonic.
#include "app/help_menu.h"
#include "app/operator_windows.h"
#include "app/publishing_panel.h"
#include "support/panel_set_fixture.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QWidget>

#include <set>
#include <vector>

namespace {

// A visible text as it is read: no mnemonic marker, no trailing "..." or ":".
QString Spoken(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    for (const QString& end : {QStringLiteral("..."), QStringLiteral(":")})
        if (text.endsWith(end))
            text.chop(end.size());
    return text.trimmed();
}

// The name's last word(s) after a slot's ", sensor N" or a number.
bool EndsInRoleWord(const QString& name)
{
    static const QRegularExpression role(
        QStringLiteral("\\b(button|check ?box|field|display|control|panel|indicator|caption|"
                       "window|menu|bar|label|dialog|pane|text|list|combo ?box|spin ?box)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString stem = name;
    stem.remove(QRegularExpression(QStringLiteral("(, sensor \\d+| \\d+)$")));
    return role.match(stem.trimmed()).hasMatch();
}

QString AccessibleName(QObject* object)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a == nullptr ? QString() : a->text(QAccessible::Name);
}

class AccessibleNames : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        InstallHelpMenu(false);
        InstallPublishingMenuItem();
        InstallOperatorWindowItems();
    }
};

} // namespace

TEST_F(AccessibleNames, beginWithTheVisibleLabelAndCarryNoRoleWord)
{
    int named = 0;
    for (int panel : AllPanels()) {
        for (QWidget* w : PanelWidget(panel)->findChildren<QWidget*>()) {
            if (w->objectName().endsWith(QLatin1String("_TIMER")) ||
                w->objectName().startsWith(QLatin1String("qt_")))
                continue; // never shown; Qt's own parts
            // Qt names a combo box by its current item on Linux (its caption
            // is read through the labelled-by relation): its own name here.
            const QString name =
                qobject_cast<QComboBox*>(w) != nullptr ? w->accessibleName() : AccessibleName(w);
            if (name.isEmpty())
                continue;
            ++named;
            EXPECT_FALSE(EndsInRoleWord(name))
                << w->objectName().toStdString() << ": " << name.toStdString();
            // Its own text, else its caption.
            QString label;
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                label = Spoken(button->text());
            for (QLabel* caption : PanelWidget(panel)->findChildren<QLabel*>())
                if (label.isEmpty() && caption->buddy() == w)
                    label = Spoken(caption->text());
            if (!label.isEmpty() && !label.front().isDigit()) {
                EXPECT_TRUE(name.startsWith(label, Qt::CaseInsensitive))
                    << w->objectName().toStdString() << ": \"" << name.toStdString()
                    << "\" does not begin with \"" << label.toStdString() << '"';
            } else if (!label.isEmpty()) {
                EXPECT_TRUE(name.contains(label)) << w->objectName().toStdString();
            }
        }
        // A window is named as its title.
        QWidget* window = PanelWidget(panel);
        if (window->isWindow()) {
            EXPECT_EQ(AccessibleName(window), window->windowTitle()) << panel;
        }
    }
    EXPECT_GT(named, 8 * 20);
}

TEST_F(AccessibleNames, everyMenuHasItsOwnMnemonics)
{
    auto* bar = qobject_cast<QMenuBar*>(
        PanelWidget(panels().mainPanel)->findChild<QMenuBar*>(QStringLiteral("MENUBAR")));
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<QString, QList<QAction*>>> menus = {{"menu bar", bar->actions()}};
    for (QAction* top : bar->actions())
        if (top->menu() != nullptr)
            menus.emplace_back(top->text(), top->menu()->actions());
    for (const auto& [menu, actions] : menus) {
        std::set<QChar> used;
        for (QAction* action : actions) {
            const QString text = action->text();
            const auto at = text.indexOf(QLatin1Char('&'));
            if (action->isSeparator() || at < 0 || at + 1 >= text.size())
                continue;
            const QChar key = text.at(at + 1).toLower();
            EXPECT_TRUE(used.insert(key).second) << menu.toStdString() << ": " << text.toStdString()
                                                 << " repeats &" << key.toLatin1();
        }
    }
}
