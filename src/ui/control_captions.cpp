#include "ui/control_captions.h"

#include "ui/platform/ui_access.h"

#include <QEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kFollowerName = "captionFollower";

class CaptionFollower : public QObject {
public:
    CaptionFollower(QWidget* caption, QWidget* control) : QObject(caption), caption_(caption)
    {
        setObjectName(kFollowerName);
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent)
            caption_->setVisible(true);
        else if (event->type() == QEvent::HideToParent)
            caption_->setVisible(false);
        return false;
    }

private:
    QWidget* caption_;
};
} // namespace

void BindControlCaptions(int panel)
{
    QWidget* panelWidget = PanelWidget(panel);
    if (!panelWidget)
        return;
    for (QLabel* caption : panelWidget->findChildren<QLabel*>()) {
        const QString controlName = PanelFileProperty(caption, "captionFor").toString();
        if (controlName.isEmpty())
            continue;
        for (QObject* old :
             caption->findChildren<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly))
            delete old;
        QWidget* control = panelWidget->findChild<QWidget*>(controlName);
        if (!control)
            continue;
        new CaptionFollower(caption, control);
        caption->setBuddy(control); // the caption labels the control for screen readers
        // Set only where it differs: showing a label of a panel not yet
        // shown would polish it now rather than when the panel is shown.
        const bool visible = control->isVisibleTo(panelWidget);
        if (caption->isVisibleTo(panelWidget) != visible)
            caption->setVisible(visible);
    }
}
