// The store's operations on its sections and items.
#include "core/ini/ini_store.h"

#include "core/ini/ini_escape.h"
#include "core/ini/ini_store_model.h"
#include "core/text/texts.h"

#include <new>

namespace {

// Returns the first section whose name matches, ignoring case and surrounding blanks; later
// sections of the same name, which reading can append, are never found.
IniSection* FindSection(IniStore& store, std::string_view name)
{
    for (IniSection& section : store.sections) {
        if (IniNamesMatch(section.name, name))
            return &section;
    }
    return nullptr;
}

// Looks only in that first matching section, and returns its first matching item.
const IniItem* FindItem(IniStore& store, std::string_view section, std::string_view tag)
{
    IniSection* found = FindSection(store, section);
    if (found == nullptr)
        return nullptr;
    for (const IniItem& item : found->items) {
        if (IniNamesMatch(item.tag, tag))
            return &item;
    }
    return nullptr;
}

// Puts the item in place of the items with the same tag, or at the end.
int PutItem(IniText store, std::string_view sectionName, std::string_view tag, std::string value,
            bool quoted)
{
    if (store == nullptr)
        return kIniOutOfMemory;
    try {
        IniSection* section = FindSection(*store, sectionName);
        // A missing section is appended at the end, with its name kept as given.
        if (section == nullptr)
            section = &store->sections.emplace_back(IniSection{std::string(sectionName), {}});
        auto& items = section->items;
        // Example: items a, B, c, b and tag b: both B and b are erased, insertAt stays 1 from the
        // first match, and the new item lands between a and c, keeping its slot in the order.
        std::size_t insertAt = items.size();
        bool removed = false;
        for (std::size_t i = 0; i < items.size();) {
            if (!IniNamesMatch(items[i].tag, tag)) {
                ++i;
                continue;
            }
            if (!removed)
                insertAt = i;
            removed = true;
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!removed)
            insertAt = items.size();
        // The tag is stored trimmed, while the value is stored as passed, already escaped or
        // formatted by the caller.
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     IniItem{std::string(TrimIniBlanks(tag)), std::move(value), quoted});
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

} // namespace

IniText Ini_New(int /*automaticSorting*/)
{
    return new (std::nothrow) IniStore;
}

void Ini_Dispose(IniText store)
{
    delete store;
}

int Ini_PutString(IniText store, std::string_view section, std::string_view tag,
                  std::string_view text)
{
    // This outer try covers the allocation in EscapeIniString, which happens before PutItem's own
    // handler is entered.
    try {
        return PutItem(store, section, tag, EscapeIniString(text), true);
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

int Ini_PutString(IniText store, std::string_view section, std::string_view tag, const char* text)
{
    return Ini_PutString(store, section, tag, std::string_view(text != nullptr ? text : ""));
}

int Ini_PutInt(IniText store, std::string_view section, std::string_view tag, int value)
{
    try {
        // std::to_string may allocate before PutItem is reached.
        return PutItem(store, section, tag, std::to_string(value), false);
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

int Ini_GetInt(IniText store, std::string_view section, std::string_view tag, int& value)
{
    if (store == nullptr)
        return kIniOutOfMemory;
    const IniItem* item = FindItem(*store, section, tag);
    // A blank value counts as absent rather than invalid. The value is parsed as stored, which for
    // a quoted item is its escaped text without the quotes.
    if (item == nullptr || TrimIniBlanks(item->value).empty())
        return kIniNotFound;
    return ParseIniInteger(item->value, value) ? kIniFound : kIniInvalidInteger;
}

int Ini_GetStringIntoBuffer(IniText store, std::string_view section, std::string_view tag,
                            std::string& buffer, int bufferSize)
{
    buffer.clear();
    if (store == nullptr)
        return kIniOutOfMemory;
    const IniItem* item = FindItem(*store, section, tag);
    if (item == nullptr)
        return kIniNotFound;
    try {
        // Example: bufferSize 5 gives room for 4 bytes. A size of 1 or less gives room 0 and an
        // empty buffer, and the call still returns kIniFound.
        const std::size_t room = bufferSize > 1 ? static_cast<std::size_t>(bufferSize - 1) : 0;
        buffer = CutToCapacity(UnescapeIniString(item->value), room);
        return kIniFound;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

int Ini_PutBare(IniText store, std::string_view section, std::string_view tag,
                std::string_view text)
{
    // Only the value is checked, and the byte is compared as unsigned, so bytes from 128 up are
    // accepted.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return kIniWriteError;
    }
    try {
        return PutItem(store, section, tag, std::string(text), false);
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

std::vector<std::string> Ini_SectionNames(IniText store)
{
    std::vector<std::string> names;
    if (store == nullptr)
        return names;
    names.reserve(store->sections.size());
    // Every section is listed, so a name can appear more than once.
    for (const IniSection& section : store->sections)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> Ini_ItemTags(IniText store, std::string_view section)
{
    std::vector<std::string> tags;
    IniSection* found = store != nullptr ? FindSection(*store, section) : nullptr;
    if (found == nullptr)
        return tags;
    tags.reserve(found->items.size());
    for (const IniItem& item : found->items)
        tags.push_back(item.tag);
    return tags;
}

int Ini_GetStoredValue(IniText store, std::string_view section, std::string_view tag,
                       std::string& value, bool& quoted)
{
    // The outputs are cleared first, so a caller reading them after a miss sees an empty value and
    // false.
    value.clear();
    quoted = false;
    if (store == nullptr)
        return kIniOutOfMemory;
    const IniItem* item = FindItem(*store, section, tag);
    if (item == nullptr)
        return kIniNotFound;
    value = item->value;
    quoted = item->quoted;
    return kIniFound;
}
