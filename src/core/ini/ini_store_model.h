// The in-memory form of an INI text store, shared by the store's own source
// files (and its fuzz target). Callers use ini_store.h only.
#pragma once

#include "core/ini/ini_store.h"

#include <string>
#include <string_view>
#include <vector>

struct IniItem {
    std::string tag;
    std::string value; // as stored: the escaped text of a string, the digits of an integer
    bool quoted = false;
};

struct IniSection {
    std::string name;
    std::vector<IniItem> items;
};

struct IniStore {
    std::vector<IniSection> sections;
};

// Blank characters around names and values.
bool IsIniBlank(char c);
std::string_view TrimIniBlanks(std::string_view text);
// Names of sections and tags match ignoring letter case and surrounding blanks.
bool IniNamesMatch(std::string_view a, std::string_view b);

// The file form of the whole store (CR LF line ends, multi-line long values).
std::string FormatIniText(const IniStore& store);
// Parses file bytes and appends the sections found to the store, joining
// multi-line items.
void ParseIniText(std::string_view bytes, IniStore& store);
