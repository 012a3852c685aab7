/*
 * Makes a single status bar as a child of the main panel's widget. It first reserves a strip of
 * the scaled line height at the panel's bottom for it. An event filter on the window places the
 * bar again along the bottom edge on each resize. The line is held in a guarded pointer, so a
 * second install returns the first line, and the other functions report none once the bar is
 * destroyed.
 */
#include "ui/status_line.h"

#include "ui/platform/layout_scale.h"
#include "ui/platform/panel_reserve.h"
#include "ui/platform/ui_access.h"

#include <QEvent>
#include <QPointer>
#include <QStatusBar>

namespace {

// QPointer becomes null when the bar is deleted, and every isNull check below depends on that.
QPointer<QStatusBar>& Line()
{
    static QPointer<QStatusBar> line;
    return line;
}

// Keeps the line along the bottom edge of the window, whatever its size.
class BottomStrip : public QObject {
public:
    explicit BottomStrip(QStatusBar* line) : QObject(line), line_(line) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QWidget*>(watched));
        return false;
    }
    void place(const QWidget* window)
    {
        const int height = uip::ScaledLength(kStatusLineHeight); // grows with the font
        line_->setGeometry(0, window->height() - height, window->width(), height);
        line_->raise();
    }

private:
    QStatusBar* line_;
};

} // namespace

QStatusBar* InstallStatusLine(int mainPanel)
{
    if (!Line().isNull())
        return Line().data();
    QWidget* window = PanelWidget(mainPanel);
    if (window == nullptr)
        return nullptr;
    SetPanelBottomReserve(mainPanel, uip::ScaledLength(kStatusLineHeight));
    auto* line = new QStatusBar(window);
    line->setObjectName(QStringLiteral("STATUS_LINE"));
    line->setAccessibleName(QStringLiteral("status line"));
    line->setSizeGripEnabled(false);
    line->setAutoFillBackground(true);
    auto* strip = new BottomStrip(line);
    // Placed once now, since no Resize event arrives until the window's size changes.
    strip->place(window);
    window->installEventFilter(strip);
    line->show();
    Line() = line;
    return line;
}

QStatusBar* StatusLine()
{
    return Line().data();
}

int StatusLineHeight()
{
    return Line().isNull() ? 0 : uip::ScaledLength(kStatusLineHeight);
}

bool AddStatusLineSection(QWidget* section, int stretch)
{
    QStatusBar* line = StatusLine();
    if (line == nullptr || section == nullptr)
        return false;
    if (stretch > 0)
        line->addWidget(section, stretch);
    else
        line->addPermanentWidget(section);
    return true;
}
