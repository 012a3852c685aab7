// Arbitrary bytes as a panel settings file: reading the window geometry and
// the address history never crashes, and the geometry, however large, is
// brought within every screen area the window could meet, without overflow.
#include "app/panel_geometry_setting.h"
#include "core/ini/ini_store.h"
#include "ui/platform/panel_geometry.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The temporary directory is made on the first call and kept for the whole process, so every input
// reuses one scratch path.
const std::string& ScratchDirectory()
{
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Aborts unless every byte is written, so the reader sees exactly the fuzzer's input.
    if (file == nullptr || std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

// Aborts unless the placed rectangle has a non-negative size no larger than the area, does not
// start above it, and keeps min(width, kPanelVisibleMargin) columns inside horizontally; a width
// below that margin must lie wholly within the area's left and right edges.
void CheckWithin(const QRect& area, const QRect& placed)
{
    if (placed.width() < 0 || placed.height() < 0 || placed.width() > area.width() ||
        placed.height() > area.height() || placed.top() < area.top() ||
        placed.left() >
            area.left() + area.width() - std::min(placed.width(), kPanelVisibleMargin) ||
        placed.left() + placed.width() <
            area.left() + std::min(placed.width(), kPanelVisibleMargin))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchDirectory() + "/PanelSettings.cfg";
    WriteBytes(path, data, size);
    IniText store = Ini_New(0);
    // The read's result is ignored, so a failed or partial read is still queried below.
    Ini_ReadFromFile(store, path);

    std::string buffer;
    Ini_GetStringIntoBuffer(store, "GENERAL INFO", "FILE TYPE:", buffer, 1024);
    int entries = 0;
    if (Ini_GetInt(store, "IP ADDRESSES", "LIST ITEMS", entries) == kIniFound) {
        // The cap of 10 bounds the loop for a huge count; a zero or negative count reads no
        // entries.
        for (int i = 1; i <= std::min(entries, 10); ++i)
            Ini_GetStringIntoBuffer(store, "IP ADDRESSES", "IP ADDR " + std::to_string(i), buffer,
                                    1024);
    }

    const PanelGeometrySetting setting = ReadPanelGeometry(store);
    // The areas are a plain screen, one reaching left of the origin, one reaching above it, and a
    // one-pixel area that no stored size can fit.
    const QRect areas[] = {QRect(0, 0, 800, 600), QRect(-1920, 0, 3840, 1080),
                           QRect(0, -1200, 1600, 2400), QRect(0, 0, 1, 1)};
    for (const QRect& area : areas)
        CheckWithin(area, ClampPanelGeometry(area, setting.left, setting.top, setting.width,
                                             setting.height));
    Ini_Dispose(store);
    return 0;
}
