#include "app/session_bus_early.h"

#include <QDBusConnection>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace {
bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
} // namespace

bool EarlySessionBus::OnX11(int argc, char* argv[])
{
    std::string_view platform;
    if (const char* fromEnvironment = std::getenv("QT_QPA_PLATFORM"))
        platform = fromEnvironment;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    }
    // Qt's default on a display is X11; "xcb:option=value" is X11 with options.
    if (!platform.empty() && platform != "xcb" && !platform.starts_with("xcb:"))
        return false;
    return Set("DISPLAY");
}

EarlySessionBus::EarlySessionBus(int argc, char* argv[])
{
    // The bridge goes straight to an accessibility bus given by address.
    if (!OnX11(argc, argv) || Set("AT_SPI_BUS_ADDRESS"))
        return;
    // Qt takes the first thread that uses its thread data for the program's
    // main thread: this one must be first.
    QThread::currentThread();
    try {
        connecting_ = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bridge connects itself.
    }
}

EarlySessionBus::~EarlySessionBus()
{
    if (connecting_.joinable())
        connecting_.join();
}
