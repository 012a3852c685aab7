// Arbitrary bytes as a panel resource file: reading never crashes, and a file
// read as whole names only panels that it holds.
#include "ui/platform/panel_document.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const uip::PanelDocument document = uip::ReadPanelDocument(bytes);
    if (document.ok != document.error.isEmpty())
        std::abort(); // a failed read says why, and only a failed one
    for (const auto& [number, index] : document.panels) {
        if (!document.ok || index >= document.root.children.size() || number < 0)
            std::abort();
    }
    return 0;
}
