// Text and numeric displays: the whole text is kept beside what the label
// shows. A text wider than the display is cut at its end with an ellipsis, so
// that its start stays readable; the whole text is then in the tool tip (before
// any note that other code gives as the tool tip) and always in the accessible
// text and value. A change of the text is announced to assistive technology;
// the displays are written at screen rate at most, so the announcements are too.
#pragma once

#include <QLabel>
#include <QString>

#include <memory>

namespace uip {

struct DisplayState; // what a display keeps beside its label
struct DisplayStateDeleter {
    void operator()(DisplayState* state) const;
};

// Every label of a panel file is made as this class, so that assistive
// technology can be given a display interface of our own for it (the class
// name, not QLabel's, picks the interface).
// A display made of it keeps its state in it, found without a look-up.
class PanelLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

private:
    friend DisplayState* StateOfDisplay(const QLabel* label);
    friend void WatchDisplay(QLabel* label);
    std::unique_ptr<DisplayState, DisplayStateDeleter> display_;
};

// Makes a label a display: it elides from now on and keeps its text whole.
void WatchDisplay(QLabel* label);
void SetDisplayText(QLabel* label, const QString& text);
// The whole text of a display (the label's own text for any other label).
QString DisplayText(const QLabel* label);
// Whether the label is a display made by WatchDisplay.
bool IsDisplay(const QLabel* label);

} // namespace uip
