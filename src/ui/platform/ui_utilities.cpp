// The wait cursor.
#include "ui/platform/ui_platform.h"

#include <QApplication>
#include <QCursor>

namespace {
bool waitCursorOn = false;
}

int SetWaitCursor(int on)
{
    // One override at most, so that on and off always balance.
    if (on != 0 && !waitCursorOn) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        waitCursorOn = true;
    } else if (on == 0 && waitCursorOn) {
        QApplication::restoreOverrideCursor();
        waitCursorOn = false;
    }
    return UIE_NO_ERROR;
}
