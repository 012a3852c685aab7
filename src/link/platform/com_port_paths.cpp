/*
 * Looks up a COM port's device path in ComPorts.cfg on every call: it reads the file into a fresh
 * store and disposes of that store before returning. It falls back to the platform default when no
 * store can be made, the file cannot be read, or the key is absent or empty.
 */
#include "link/platform/com_port_paths.h"

#include "config/ini_store.h"
#include "shell/panel_registry.h"

namespace {

constexpr const char* kComPortsFile = "ComPorts.cfg";
constexpr const char* kComPortsSection = "COM PORTS";
constexpr int kDevicePathBufferSize = 260;

} // namespace

std::string ComPortDevicePath(int port)
{
    std::string path;
    if (IniText store = Ini_New(0)) {
        if (Ini_ReadFromFile(store, ProgramFilePath(kComPortsFile)) == kIniOk)
            Ini_GetStringIntoBuffer(store, kComPortsSection, "COM" + std::to_string(port), path,
                                    kDevicePathBufferSize);
        Ini_Dispose(store);
    }
    if (path.empty())
        path = DefaultComPortDevice(port);
    return path;
}
