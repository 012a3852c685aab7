#include "ui/platform/announcements.h"

#include "ui/platform/accessibility.h"
#include "ui/platform/ui_state.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {

constexpr int kSaidTogether = 3;

// The window announcements belong to: the first visible top-level panel (the
// main window), else the active window.
QWidget* AnnouncingWindow()
{
    for (const auto& [handle, panel] : uip::Panels()) {
        QWidget* w = panel.widget.data();
        if (panel.parent == 0 && w != nullptr && w->isVisible() && !uip::IsInstalledPopup(handle))
            return w;
    }
    return QApplication::activeWindow();
}

class Announcer {
public:
    void announce(const QString& text)
    {
        if (text.isEmpty())
            return;
        if (!waiting_.contains(text))
            waiting_ << text;
        if (!since_.isValid() || since_.elapsed() >= kAnnouncementGapMs) {
            sayWaiting();
            return;
        }
        if (!timer_.isActive())
            timer_.start(static_cast<int>(kAnnouncementGapMs - since_.elapsed()));
    }

    QString last() const { return last_; }

    void reset()
    {
        timer_.stop();
        waiting_.clear();
        last_.clear();
        since_.invalidate();
    }

    Announcer()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { sayWaiting(); });
    }

private:
    void sayWaiting()
    {
        if (waiting_.isEmpty())
            return;
        QString text = waiting_.mid(0, kSaidTogether).join(QStringLiteral(". "));
        if (waiting_.size() > kSaidTogether)
            text += QStringLiteral(". And %1 more.").arg(waiting_.size() - kSaidTogether);
        waiting_.clear();
        since_.start();
        last_ = text;
        QLabel* label = notification();
        if (label == nullptr)
            return;
        // Shown anew with its text as its name: the bus reports an object
        // of the notification role that starts showing.
        label->hide();
        label->setText(text);
        label->setAccessibleName(text);
        label->show();
        label->lower();
        QAccessibleEvent alert(label, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

    QLabel* notification()
    {
        QWidget* window = AnnouncingWindow();
        if (window == nullptr)
            return nullptr;
        if (label_.isNull() || label_->window() != window) {
            delete label_.data();
            auto* label = new QLabel(window);
            label->setObjectName(QStringLiteral("ANNOUNCEMENT"));
            // Present for the screen reader, not in the operator's way: one
            // pixel in the window's corner, below every other widget.
            label->setGeometry(0, 0, 1, 1);
            uip::SetPanelRole(label, QAccessible::Notification);
            label_ = label;
        }
        return label_.data();
    }

    QStringList waiting_;
    QString last_;
    QElapsedTimer since_;
    QTimer timer_;
    QPointer<QLabel> label_;
};

// Made at its first use and kept to the end: its timer must not outlive the
// application object in a static's destructor.
Announcer& TheAnnouncer()
{
    static Announcer* const announcer = new Announcer;
    return *announcer;
}

} // namespace

void Announce(const QString& text)
{
    TheAnnouncer().announce(text);
}

QString LastAnnouncement()
{
    return TheAnnouncer().last();
}

void ResetAnnouncements()
{
    TheAnnouncer().reset();
}
