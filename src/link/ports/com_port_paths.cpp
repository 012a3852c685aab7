#include "link/ports/com_port_paths.h"

#include "core/ini/ini_store.h"
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"

#include <memory>

namespace {

constexpr const char* kComPortsFile = "ComPorts.cfg";
constexpr const char* kComPortsSection = "COM PORTS";
constexpr int kDevicePathBufferSize = 260;

struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

struct ComPortTable {
    int openUses = 0;
    Store store; // the file as read for the outermost open use; empty outside
    int reads = 0;
};

ComPortTable& Table()
{
    static ComPortTable table;
    return table;
}

// The file as it is now, or an empty store when it is missing, unreadable or
// larger than the bound.
Store ReadComPortsFile()
{
    Store store(Ini_New(0));
    if (store == nullptr)
        return store;
    ++Table().reads;
    if (Ini_ReadFromFile(store.get(), ProgramFileReadPath(kComPortsFile), kComPortsFileMaxBytes) !=
        kIniOk)
        store.reset(Ini_New(0));
    return store;
}

std::string DevicePathIn(IniText store, int port)
{
    std::string path;
    if (store != nullptr)
        Ini_GetStringIntoBuffer(store, kComPortsSection, "COM" + std::to_string(port), path,
                                kDevicePathBufferSize);
    return path;
}

} // namespace

ComPortTableUse::ComPortTableUse()
{
    ComPortTable& table = Table();
    if (table.openUses++ == 0)
        table.store = ReadComPortsFile();
}

ComPortTableUse::~ComPortTableUse()
{
    ComPortTable& table = Table();
    if (--table.openUses == 0)
        table.store.reset();
}

std::string ComPortDevicePath(int port)
{
    ComPortTable& table = Table();
    std::string path;
    if (table.openUses > 0)
        path = DevicePathIn(table.store.get(), port);
    else
        path = DevicePathIn(ReadComPortsFile().get(), port);
    if (path.empty())
        path = DefaultComPortDevice(port);
    return path;
}

int ComPortsFileReads()
{
    return Table().reads;
}
