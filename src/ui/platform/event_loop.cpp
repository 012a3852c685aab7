// The event loop of the user interface; nested event processing is in the runtime.
#include "ui/platform/ui_state.h"

#include <QApplication>
#include <QEventLoop>

namespace {
QEventLoop* runLoop = nullptr;
} // namespace

int RunUserInterface()
{
    if (QCoreApplication::instance() == nullptr || runLoop != nullptr)
        return -1;
    // Panels are never closed by Qt itself; only QuitUserInterface ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    runLoop = &loop;
    const int code = loop.exec();
    runLoop = nullptr;
    return code;
}

// The loop is told to end; it ends when control is back in it, after every
// callback and nested event processing (or modal dialog) above it has returned.
int QuitUserInterface(int code)
{
    if (runLoop != nullptr)
        runLoop->exit(code);
    return UIE_NO_ERROR;
}
