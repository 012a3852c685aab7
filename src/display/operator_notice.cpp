/*
 * Keeps one operator notice label for the main panel. It is made on first use and made again when
 * the main panel widget changes. ShowOperatorNotice sets and shows it, ClearOperatorNotice empties
 * and hides it, and OperatorNoticeText reads it back. The label goes into the status line when one
 * takes it; otherwise a BottomEdge filter keeps it along the panel's bottom edge on every resize.
 */
#include "display/operator_notice.h"

#include "ui/panel_registry.h"
#include "ui/platform/announcements.h"
#include "ui/platform/layout_scale.h"
#include "ui/platform/ui_access.h"
#include "ui/status_line.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

constexpr int kNoticeHeight = 24;

// Keeps the notice along the bottom edge of the main panel.
class BottomEdge : public QObject {
public:
    // Parented to the label, so the filter is deleted with it.
    explicit BottomEdge(QLabel* notice) : QObject(notice), notice_(notice) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QWidget*>(watched));
        // Returning false lets the resize still reach the main panel.
        return false;
    }
    void place(const QWidget* window)
    {
        const int height = uip::ScaledLength(kNoticeHeight); // grows with the font
        notice_->setGeometry(0, window->height() - height, window->width(), height);
    }

private:
    QLabel* notice_;
};

QPointer<QLabel>& Notice()
{
    static QPointer<QLabel> notice;
    return notice;
}

// The main panel the notice was made on (a test loads the panels anew).
QPointer<QWidget>& NoticeOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

QLabel* NoticeLabel()
{
    QWidget* window = PanelWidget(Panels().mainPanel);
    if (window == nullptr)
        return nullptr;
    QPointer<QLabel>& notice = Notice();
    // The QPointer turns null when the label is deleted. Comparing the owner catches panels that
    // were loaded anew.
    if (notice.isNull() || NoticeOwner().data() != window) {
        auto* label = new QLabel(window);
        label->setObjectName(QStringLiteral("OPERATOR_NOTICE"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(false);
        label->setStyleSheet(QStringLiteral(
            "background: #FFD8C0; color: black; border: 1px solid #C87850; font-weight: bold;"));
        // On the status line where the window has one; else along the
        // bottom edge of the main panel.
        if (StatusLine() == nullptr || !AddStatusLineSection(label, 1)) {
            auto* edge = new BottomEdge(label);
            edge->place(window);
            window->installEventFilter(edge);
        }
        // Made hidden; only ShowOperatorNotice shows it.
        label->hide();
        notice = label;
        NoticeOwner() = window;
    }
    return notice.data();
}

} // namespace

void ShowOperatorNotice(const std::string& text)
{
    QLabel* label = NoticeLabel();
    if (label == nullptr)
        return;
    // Announces only when the notice appears or its text changes, so showing the same text again
    // stays quiet.
    if (label->isHidden() || label->text() != QString::fromStdString(text))
        Announce(QString::fromStdString(text));
    label->setText(QString::fromStdString(text));
    label->setToolTip(label->text());
    label->show();
    // raise keeps the notice above the panel's controls where it lies along the bottom edge.
    label->raise();
}

void ClearOperatorNotice()
{
    // Reads Notice() rather than NoticeLabel(), so clearing never creates a label.
    if (QLabel* label = Notice().data()) {
        label->clear();
        label->hide();
    }
}

std::string OperatorNoticeText()
{
    const QLabel* label = Notice().data();
    return label != nullptr && !label->isHidden() ? label->text().toStdString() : std::string();
}
