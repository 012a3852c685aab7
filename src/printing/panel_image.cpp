/*
 * Saves a grab of the panel's widget as PNG into the device: -1 for an unknown panel, -2 when
 * grabbing or saving fails.
 */
#include "printing/panel_image.h"

#include "ui/platform/ui_access.h"

#include <QIODevice>
#include <QPixmap>
#include <QWidget>

int SavePanelDisplayToFile(int panel, QIODevice& file)
{
    QWidget* widget = PanelWidget(panel);
    if (widget == nullptr)
        return -1;
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(&file, "PNG"))
        return -2;
    return 0;
}
