/*
 * Resolves COM port numbers to device paths from ComPorts.cfg, keeping the parsed file only while
 * at least one ComPortTableUse is open. The first use to open reads the file into store_, nested
 * uses share it, and the last use to close frees it. A lookup with no use open reads the file for
 * itself and discards it. An unreadable file leaves an empty store, so every port then gets its
 * platform default.
 */
#include "link/ports/com_port_paths.h"

#include "core/ini/ini_store.h"
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"

#include <memory>

namespace {

constexpr const char* kComPortsFile = "ComPorts.cfg";
constexpr const char* kComPortsSection = "COM PORTS";
constexpr int kDevicePathBufferSize = 260;

std::string DevicePathIn(IniText store, int port)
{
    std::string path;
    if (store != nullptr)
        Ini_GetStringIntoBuffer(store, kComPortsSection, "COM" + std::to_string(port), path,
                                kDevicePathBufferSize);
    return path;
}

} // namespace

void ComPortTable::StoreDeleter::operator()(IniStore* store) const
{
    Ini_Dispose(store);
}

ComPortTable::ComPortTable() = default;

ComPortTable::~ComPortTable() = default;

// The file as it is now, or an empty store when it is missing, unreadable or
// larger than the bound.
ComPortTable::Store ComPortTable::readFile()
{
    Store store(Ini_New(0));
    // When even an empty store cannot be made, a null store comes back and reads_ is not counted;
    // DevicePathIn treats null as no entry.
    if (store == nullptr)
        return store;
    ++reads_;
    if (Ini_ReadProgramFile(store.get(), ProgramFileReadPath(kComPortsFile),
                            kComPortsFileMaxBytes) != kIniOk)
        store.reset(Ini_New(0));
    return store;
}

ComPortTableUse::ComPortTableUse(ComPortTable& table) : table_(table)
{
    if (table_.openUses_++ == 0)
        table_.store_ = table_.readFile();
}

ComPortTableUse::~ComPortTableUse()
{
    if (--table_.openUses_ == 0)
        table_.store_.reset();
}

std::string ComPortTable::devicePath(int port)
{
    std::string path;
    if (openUses_ > 0)
        path = DevicePathIn(store_.get(), port);
    else
        path = DevicePathIn(readFile().get(), port);
    if (path.empty())
        path = DefaultComPortDevice(port);
    return path;
}
