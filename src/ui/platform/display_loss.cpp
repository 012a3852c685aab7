#include "ui/platform/display_loss.h"

#include <QGuiApplication>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>

namespace uip {
namespace {

// Set while watched; read by the message handler, which any thread may call.
std::atomic<xcb_connection_t*> watchedConnection{nullptr};
std::atomic<QThread*> applicationThread{nullptr};
std::atomic<DisplayLossEnd> displayLossEnd{nullptr};
std::atomic<QtMessageHandler> previousHandler{nullptr};

// Both forms the X11 platform writes before it calls exit(1): the one of its
// event processing and the one of Xlib's I/O error handler.
bool IsDisplayLossMessage(const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
    else // the moment between installing this handler and keeping the one before
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    xcb_connection_t* connection = watchedConnection.load();
    if (connection == nullptr || type != QtWarningMsg || !IsDisplayLossMessage(message) ||
        QThread::currentThread() != applicationThread.load() ||
        xcb_connection_has_error(connection) == 0)
        return;
    // Once only: the end runs on this thread and does not come back.
    if (const DisplayLossEnd end = displayLossEnd.exchange(nullptr))
        end();
}

} // namespace

bool WatchDisplayLoss(DisplayLossEnd end)
{
    if (qGuiApp == nullptr || end == nullptr || watchedConnection.load() != nullptr)
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return false;
    applicationThread.store(qGuiApp->thread());
    displayLossEnd.store(end);
    watchedConnection.store(x11->connection());
    previousHandler.store(qInstallMessageHandler(HandleMessage));
    return true;
}

void StopWatchingDisplayLoss()
{
    if (watchedConnection.exchange(nullptr) == nullptr)
        return;
    displayLossEnd.store(nullptr);
    qInstallMessageHandler(previousHandler.load());
}

} // namespace uip
