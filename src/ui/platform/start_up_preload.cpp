#include "ui/platform/start_up_preload.h"

#include <QFontDatabase>
#include <QStringList>

#include <system_error>

FontDatabaseWarmUp::FontDatabaseWarmUp()
{
    try {
        // The font database's functions are thread-safe; the first one fills it.
        filling_ = std::async(std::launch::async, [] { QFontDatabase::families(); });
    } catch (const std::system_error&) {
        // No thread to spare: the first panel fills it.
    }
}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    if (filling_.valid())
        filling_.wait();
}
