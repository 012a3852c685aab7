// Arbitrary bytes as an INI file: reading it and getting every item as a
// string (several buffer sizes) and as an integer must never crash or hang.
// The same bytes, put as a string value, must read back unchanged.
#include "core/ini/ini_store.h"
#include "core/ini/ini_store_model.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& ScratchDirectory()
{
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

void GetEveryItem(IniText store)
{
    for (const IniSection& section : store->sections) {
        for (const IniItem& item : section.items) {
            std::string buffer;
            for (const int size : {0, 1, 4, 1024, 1 << 20})
                Ini_GetStringIntoBuffer(store, section.name, item.tag, buffer, size);
            int value = 0;
            Ini_GetInt(store, section.name, item.tag, value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = ScratchDirectory() + "/input.ini";
    WriteBytes(path, bytes);

    IniText read = Ini_New(0);
    if (Ini_ReadFromFile(read, path) != kIniOk)
        std::abort();
    GetEveryItem(read);
    Ini_Dispose(read);

    // Any text survives a put, the file form and a read.
    IniText put = Ini_New(0);
    Ini_PutString(put, "Section", "Tag", bytes);
    IniStore parsed;
    ParseIniText(FormatIniText(*put), parsed);
    std::string back;
    if (Ini_GetStringIntoBuffer(&parsed, "Section", "Tag", back, static_cast<int>(size) + 1) !=
            kIniFound ||
        back != bytes)
        std::abort();
    Ini_Dispose(put);
    return 0;
}
