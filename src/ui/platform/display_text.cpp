#include "ui/platform/display_text.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace uip {

struct DisplayState {
    QString whole;  // the whole text
    QString note;   // tool tip given by other code
    QString ownTip; // tool tip last set here
    // Widest advance of a character that a number's text is made of, in the
    // label's font; -1 until measured (again after a font or style change).
    int numberAdvance = -1;
    // The width the text has, as measured with the margin and indent beside
    // it; measured again after a resize, a font, style or contents margins
    // change, or when the margin or indent differ.
    int room = 0;
    int roomMargin = 0;
    int roomIndent = 0;
    bool roomKnown = false;
};

void DisplayStateDeleter::operator()(DisplayState* state) const
{
    delete state;
}

namespace {

// The states of displays that are not panel labels. Node-based: a state stays
// where it is while others are added.
std::unordered_map<const QLabel*, DisplayState>& States()
{
    static std::unordered_map<const QLabel*, DisplayState> states;
    return states;
}

bool IsPanelLabel(const QLabel* label)
{
    return label->metaObject() == &PanelLabel::staticMetaObject;
}

} // namespace

// A panel label's own state; the table's for any other label.
DisplayState* StateOfDisplay(const QLabel* label)
{
    if (IsPanelLabel(label))
        return static_cast<const PanelLabel*>(label)->display_.get();
    auto& states = States();
    const auto it = states.find(label);
    return it == states.end() ? nullptr : &it->second;
}

} // namespace uip

namespace {

using uip::DisplayState;
using uip::StateOfDisplay;

// The width the label's text has: its contents less margin and indent.
int TextRoom(const QLabel* label, DisplayState& state)
{
    if (state.roomKnown && state.roomMargin == label->margin() &&
        state.roomIndent == label->indent())
        return state.room;
    state.roomMargin = label->margin();
    state.roomIndent = label->indent();
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0
                     ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    state.room = label->contentsRect().width() - 2 * label->margin() - indent;
    state.roomKnown = true;
    return state.room;
}

bool IsNumberCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u'e' ||
           u == u'E';
}

// The widest advance of a character that a number's text is made of, in the
// label's font. The displays share a few fonts, so it is measured once for
// each font (and resolution) and kept.
int NumberAdvance(const QLabel* label)
{
    struct Measured {
        QFont font;
        int dpi;
        int advance;
    };
    static std::vector<Measured> measured;
    const QFont& font = label->font();
    const int dpi = label->logicalDpiY();
    for (const Measured& m : measured) {
        if (m.dpi == dpi && m.font == font)
            return m.advance;
    }
    static const QString numberCharacters = QStringLiteral("0123456789+-.eE");
    const QFontMetrics metrics = label->fontMetrics();
    int widest = 0;
    for (const QChar c : numberCharacters)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    measured.push_back({font, dpi, widest});
    return widest;
}

// True when the text is a number's and fits the room whatever its digits are
// (one pixel per character spare for rounding): the values of a running
// measurement are then shown without shaping the text to see whether it fits.
bool NumberSurelyFits(const QLabel* label, DisplayState& state, int room)
{
    const QString& text = state.whole;
    if (text.size() > 32)
        return false;
    if (!std::all_of(text.begin(), text.end(), IsNumberCharacter))
        return false;
    if (state.numberAdvance < 0)
        state.numberAdvance = NumberAdvance(label);
    return static_cast<int>(text.size()) * (state.numberAdvance + 1) <= room;
}

QString Fitted(const QLabel* label, DisplayState& state)
{
    const QString& text = state.whole;
    if (text.isEmpty() || label->wordWrap() || text.contains(QLatin1Char('\n')))
        return text;
    const int room = TextRoom(label, state);
    if (room <= 0 || NumberSurelyFits(label, state, room))
        return text;
    return label->fontMetrics().elidedText(text, Qt::ElideRight, room);
}

void Refresh(QLabel* label, DisplayState& state)
{
    // The label compares the text with its own first.
    const QString shown = Fitted(label, state);
    label->setText(shown);
    QString tip = shown != state.whole ? state.whole : QString();
    if (!state.note.isEmpty())
        tip = tip.isEmpty() ? state.note : tip + QLatin1Char('\n') + state.note;
    // The label's tool tip is the one set here last (one set elsewhere became
    // the note and was set here again).
    if (tip == state.ownTip)
        return;
    state.ownTip = tip;
    label->setToolTip(tip);
}

class DisplayFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Most events of a display (its repaints among them) change nothing.
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Resize:
        case QEvent::ContentsRectChange:
        case QEvent::ToolTipChange: break;
        default: return false;
        }
        // A label being destroyed is no longer a QLabel: nothing to do.
        auto* label = qobject_cast<QLabel*>(watched);
        DisplayState* state = label != nullptr ? StateOfDisplay(label) : nullptr;
        if (state == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            state->numberAdvance = -1;
            state->roomKnown = false;
            Refresh(label, *state);
            break;
        case QEvent::Resize:
        case QEvent::ContentsRectChange:
            state->roomKnown = false;
            Refresh(label, *state);
            break;
        case QEvent::ToolTipChange:
            // A tool tip set by other code is a note that stays below the whole text.
            if (label->toolTip() != state->ownTip) {
                state->note = label->toolTip();
                Refresh(label, *state);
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
    DisplayState* made = nullptr;
    if (IsPanelLabel(label)) {
        auto* panelLabel = static_cast<PanelLabel*>(label);
        panelLabel->display_.reset(new DisplayState);
        made = panelLabel->display_.get();
    } else {
        made = &States()[label];
        QObject::connect(label, &QObject::destroyed, TheDisplayFilter(),
                         [label] { States().erase(label); });
    }
    DisplayState& state = *made;
    state.whole = label->text();
    state.note = label->toolTip();
    state.ownTip = label->toolTip();
    label->installEventFilter(TheDisplayFilter());
    Refresh(label, state);
}

bool IsDisplay(const QLabel* label)
{
    return StateOfDisplay(label) != nullptr;
}

QString DisplayText(const QLabel* label)
{
    const DisplayState* state = StateOfDisplay(label);
    return state != nullptr ? state->whole : label->text();
}

void SetDisplayText(QLabel* label, const QString& text)
{
    DisplayState* state = StateOfDisplay(label);
    if (state == nullptr) {
        label->setText(text);
        return;
    }
    if (state->whole == text)
        return;
    const QString old = state->whole;
    state->whole = text;
    Refresh(label, *state);
    // Announced only where assistive technology listens: the displays of a
    // running measurement change many times a second.
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent update(label, 0, old, text);
    QAccessible::updateAccessibility(&update);
    QAccessibleValueChangeEvent value(label, text);
    QAccessible::updateAccessibility(&value);
}

} // namespace uip
