/*
 * Resolves libmosquitto's functions at run time into one table for the whole process, and hands
 * out that table or nullptr.
 */
#include "publish/mosquitto_library.h"

#include <QLibrary>

namespace {

MosquittoLibrary* Load()
{
    static QLibrary library(QStringLiteral("mosquitto"), 1);
    if (!library.load())
        return nullptr;
    static MosquittoLibrary functions; // one per process: the loaded library, filled once
    bool complete = true;
#define QUARVEL_MOSQUITTO_RESOLVE(name)                                                            \
    functions.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                  \
    complete = complete && functions.name != nullptr;
    // Each listed name is looked up and cast to its declared type. One missing name fails the
    // whole table, so mosquitto_lib_init runs only when every name was found.
    QUARVEL_MOSQUITTO_FUNCTIONS(QUARVEL_MOSQUITTO_RESOLVE)
#undef QUARVEL_MOSQUITTO_RESOLVE
    if (!complete)
        return nullptr;
    functions.mosquitto_lib_init();
    return &functions;
}

} // namespace

const MosquittoLibrary* Mosquitto()
{
    // Load runs once, at the first call, and its result, nullptr included, is returned to every
    // later call without another try.
    static const MosquittoLibrary* const loaded = Load();
    return loaded;
}
