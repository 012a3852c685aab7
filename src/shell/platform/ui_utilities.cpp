// Program directory, file information, wait cursor and the elapsed-time timer.
#include "shell/platform/ui_platform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {
// Whether SetWaitCursor has pushed its override cursor and not yet restored it.
bool waitCursorOn = false;
}

int GetProjectDir(std::string& directory)
{
    // The directory of the running executable, with the separators turned into the platform's own.
    directory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    return UIE_NO_ERROR;
}

int GetFileInfo(const std::string& path, long long& size)
{
    const QFileInfo info(QString::fromStdString(path));
    // Directories and missing paths both count as no file and give size 0 and result 0. A regular
    // file gives 1 and its byte size.
    if (!info.isFile()) {
        size = 0;
        return 0;
    }
    size = info.size();
    return 1;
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

double Timer()
{
    // The clock starts on the first call, so the returned seconds count from that call.
    // Nanoseconds divided by 1e9 give fractional seconds.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}
