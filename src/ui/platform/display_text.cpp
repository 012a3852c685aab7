#include "ui/platform/display_text.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

const char* const kWholeText = "quarvelDisplayText";
const char* const kNote = "quarvelDisplayNote";  // tool tip given by other code
const char* const kOwnTip = "quarvelDisplayTip"; // tool tip last set here

// The width the label's text has: its contents less margin and indent.
int TextRoom(const QLabel* label)
{
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0
                     ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    return label->contentsRect().width() - 2 * label->margin() - indent;
}

QString Fitted(const QLabel* label, const QString& text)
{
    if (label->wordWrap() || text.contains(QLatin1Char('\n')))
        return text;
    const int room = TextRoom(label);
    if (room <= 0)
        return text;
    return label->fontMetrics().elidedText(text, Qt::ElideRight, room);
}

void Refresh(QLabel* label)
{
    const QString whole = uip::DisplayText(label);
    const QString shown = Fitted(label, whole);
    if (label->text() != shown)
        label->setText(shown);
    QString tip = shown != whole ? whole : QString();
    const QString note = label->property(kNote).toString();
    if (!note.isEmpty())
        tip = tip.isEmpty() ? note : tip + QLatin1Char('\n') + note;
    label->setProperty(kOwnTip, tip);
    if (label->toolTip() != tip)
        label->setToolTip(tip);
}

class DisplayFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A label being destroyed is no longer a QLabel: nothing to do.
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange: Refresh(label); break;
        case QEvent::ToolTipChange:
            // A tool tip set by other code is a note that stays below the whole text.
            if (label->toolTip() != label->property(kOwnTip).toString()) {
                label->setProperty(kNote, label->toolTip());
                Refresh(label);
            }
            break;
        default: break;
        }
        return false;
    }
};

DisplayFilter* TheDisplayFilter()
{
    static auto* filter = new DisplayFilter(qApp);
    return filter;
}

} // namespace

namespace uip {

void WatchDisplay(QLabel* label)
{
    if (IsDisplay(label))
        return;
    label->setProperty(kWholeText, label->text());
    label->setProperty(kNote, label->toolTip());
    label->setProperty(kOwnTip, label->toolTip());
    label->installEventFilter(TheDisplayFilter());
    Refresh(label);
}

bool IsDisplay(const QLabel* label)
{
    return label->property(kWholeText).isValid();
}

QString DisplayText(const QLabel* label)
{
    const QVariant whole = label->property(kWholeText);
    return whole.isValid() ? whole.toString() : label->text();
}

void SetDisplayText(QLabel* label, const QString& text)
{
    if (!IsDisplay(label)) {
        label->setText(text);
        return;
    }
    const QString old = DisplayText(label);
    label->setProperty(kWholeText, text);
    Refresh(label);
    if (old == text)
        return;
    QAccessibleTextUpdateEvent update(label, 0, old, text);
    QAccessible::updateAccessibility(&update);
    QAccessibleValueChangeEvent value(label, text);
    QAccessible::updateAccessibility(&value);
}

} // namespace uip
