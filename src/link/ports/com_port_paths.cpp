#include "link/ports/com_port_paths.h"

#include "core/ini/ini_store.h"
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"

namespace {

constexpr const char* kComPortsFile = "ComPorts.cfg";
constexpr const char* kComPortsSection = "COM PORTS";
constexpr int kDevicePathBufferSize = 260;

} // namespace

std::string ComPortDevicePath(int port)
{
    std::string path;
    if (IniText store = Ini_New(0)) {
        if (Ini_ReadFromFile(store, ProgramFileReadPath(kComPortsFile)) == kIniOk)
            Ini_GetStringIntoBuffer(store, kComPortsSection, "COM" + std::to_string(port), path,
                                    kDevicePathBufferSize);
        Ini_Dispose(store);
    }
    if (path.empty())
        path = DefaultComPortDevice(port);
    return path;
}
