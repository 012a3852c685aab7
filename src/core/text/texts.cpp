#include "core/text/texts.h"

std::string CutToCapacity(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the split character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U)
        --cut;
    return std::string(text.substr(0, cut));
}

bool HasForbiddenFileNameCharacter(std::string_view text)
{
    return text.find_first_of("/\\:.*?\"<>|") != std::string_view::npos;
}
