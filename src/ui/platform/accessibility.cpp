/*
 * Supplies accessibility interfaces for panel widgets through a factory registered once with Qt.
 * Panel labels get DisplayAccessible, which reads out the full display text and offers a value
 * only for numeric displays. Other widgets carrying a panel role property get a plain widget
 * interface with that role. SetPanelRole stores the role and then RenewAccessible drops any
 * interface Qt already cached, so the factory builds a fresh one on the next query.
 */
#include "ui/platform/accessibility.h"

#include "ui/platform/display_text.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace {

// Dynamic property holding a QAccessible::Role as an int; absent means the factory declines the
// widget.
const char* const kPanelRole = "quarvelPanelRole";

// A label of a panel: a text or numeric display named by its role, reading as
// what it shows (the whole text, also when the label has to cut it); a caption
// reads as its text.
class DisplayAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleValueInterface {
public:
    explicit DisplayAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // A non-empty accessibleName set on the label wins for Name; otherwise Name and Value both
    // read the whole display text.
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? whole() : name;
        }
        case QAccessible::Value: return whole();
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // The value interface is offered only for labels whose controlKind property is "numeric";
    // other labels expose text alone.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ValueInterface && numeric())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Text: read-only, no selection, no caret.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // An end below 0 or past the text means its end, and the start is clamped into 0 to end. For
    // "12.5", text(1, -1) gives "2.5", and text(5, 2) gives "".
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = whole();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = static_cast<int>(all.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(whole().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = std::max(offset, characterCount());
        return {};
    }

    // Value: the number a numeric display shows.
    QVariant currentValue() const override { return whole().toDouble(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

private:
    const QLabel* label() const { return static_cast<const QLabel*>(object()); }
    QString whole() const { return uip::DisplayText(label()); }
    // Decides whether a screen reader sees the label as a number, through the value interface.
    bool numeric() const
    {
        return label()->property("controlKind").toString() == QLatin1String("numeric");
    }
};

// Returning nullptr lets Qt fall back to its other factories or built-in interfaces.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    // Panel labels are matched by the PanelLabel class name that Qt passes in.
    if (className == QLatin1String(uip::PanelLabel::staticMetaObject.className())) {
        return new DisplayAccessible(static_cast<QLabel*>(object));
    }
    // An unset property gives an invalid QVariant, so only widgets given a role through
    // SetPanelRole get one here.
    const QVariant role = object->property(kPanelRole);
    if (role.isValid())
        return new QAccessibleWidget(static_cast<QWidget*>(object),
                                     static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

} // namespace

namespace uip {

void InstallAccessibility()
{
    // The function-local static runs its initialiser once, so repeated calls register the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void SetPanelRole(QObject* panelWidget, QAccessible::Role role)
{
    panelWidget->setProperty(kPanelRole, static_cast<int>(role));
    RenewAccessible(panelWidget);
}

// Deleting the cached interface makes Qt ask the factories again on the next query, picking up a
// changed role.
void RenewAccessible(QObject* object)
{
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}

} // namespace uip
