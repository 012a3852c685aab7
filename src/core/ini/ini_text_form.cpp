// The file form of an INI text: formatting a store and parsing file bytes.
#include "core/ini/ini_store_model.h"

#include "core/text/texts.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kMaxTagLength = 255;
// 246 plus the five characters of " Line" plus four digits is 255, the same bound as
// kMaxTagLength.
constexpr std::size_t kMaxPieceTagLength = 246; // leaves room for " Line" and four digits
// Longer lines are cut to this many bytes before parsing, and the rest of the line is skipped.
constexpr std::size_t kMaxLineLength = 1024;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPieceSuffix = " Line";

// Folds case for ASCII only, so bytes outside A-Z, including UTF-8 bytes, must match exactly.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

void AppendItemLine(std::string& out, std::string_view tag, std::string_view value, bool quoted)
{
    out += tag;
    out += " = ";
    if (quoted)
        out += '"';
    out += value;
    if (quoted)
        out += '"';
    out += kLineEnd;
}

void AppendItem(std::string& out, const IniItem& item)
{
    if (item.value.size() <= kIniMaxValueLineLength) {
        AppendItemLine(out, CutToCapacity(item.tag, kMaxTagLength), item.value, item.quoted);
        return;
    }
    // Cut in the stored (escaped) text; reading joins the pieces before unescaping.
    const std::string pieceTag = CutToCapacity(item.tag, kMaxPieceTagLength);
    const std::string_view value = item.value;
    int number = 1;
    // Example: a 200-character value gives "tag Line0001" with characters 0 to 79, "tag Line0002"
    // with 80 to 159 and "tag Line0003" with 160 to 199; each piece keeps the item's quoting.
    for (std::size_t start = 0; start < value.size(); start += kIniMaxValueLineLength, ++number) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%04d", number);
        AppendItemLine(out, pieceTag + std::string(kPieceSuffix) + suffix,
                       value.substr(start, kIniMaxValueLineLength), item.quoted);
    }
}

// When the tag ends in " Line" and decimal digits: its tag without that
// suffix and whether the number is 1.
bool SplitPieceTag(std::string_view tag, std::string_view& baseTag, bool& isFirst)
{
    // No trailing digits, or too few characters before them for " Line", means no piece tag; the
    // space in the suffix keeps "PathLine1" from matching.
    std::size_t digitsStart = tag.size();
    while (digitsStart > 0 && tag[digitsStart - 1] >= '0' && tag[digitsStart - 1] <= '9')
        --digitsStart;
    if (digitsStart == tag.size() || digitsStart < kPieceSuffix.size())
        return false;
    const std::size_t suffixStart = digitsStart - kPieceSuffix.size();
    if (!EqualIgnoringCase(tag.substr(suffixStart, kPieceSuffix.size()), kPieceSuffix))
        return false;
    std::string_view digits = tag.substr(digitsStart);
    // Leading zeros are stripped, so "0001" and "1" both count as the first piece, while "0" stays
    // "0".
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    isFirst = digits == "1";
    baseTag = TrimIniBlanks(tag.substr(0, suffixStart));
    return true;
}

// A run of items tagged "... Line1", "... Line2", ... becomes one item.
void JoinMultiLineItems(IniSection& section)
{
    std::vector<IniItem> joined;
    joined.reserve(section.items.size());
    std::size_t i = 0;
    // A run starts only at a piece numbered 1; any other piece outside a run stays an item under
    // its full tag.
    while (i < section.items.size()) {
        std::string_view baseTag;
        bool isFirst = false;
        if (!SplitPieceTag(section.items[i].tag, baseTag, isFirst) || !isFirst) {
            joined.push_back(std::move(section.items[i++]));
            continue;
        }
        IniItem item{std::string(baseTag), std::move(section.items[i].value),
                     section.items[i].quoted};
        // Following pieces are appended until a non-piece tag or another piece numbered 1 appears.
        // Their base tags and numbers are not compared, and the quoting comes from the first
        // piece.
        for (++i; i < section.items.size(); ++i) {
            std::string_view laterBase;
            bool laterIsFirst = false;
            if (!SplitPieceTag(section.items[i].tag, laterBase, laterIsFirst) || laterIsFirst)
                break;
            item.value += section.items[i].value;
        }
        joined.push_back(std::move(item));
    }
    section.items = std::move(joined);
}

void ParseLine(std::string_view line, IniStore& store, std::size_t firstNewSection)
{
    // Only leading blanks may come before a ";", so a semicolon later in a line stays part of the
    // value.
    while (!line.empty() && IsIniBlank(line.front()))
        line.remove_prefix(1);
    if (line.empty() || line.front() == ';')
        return;
    if (line.front() == '[') {
        // The last ']' closes the header and only blanks may follow it, so a line like "[a] x" is
        // ignored rather than read as an item.
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos || !TrimIniBlanks(line.substr(close + 1)).empty())
            return;
        const std::string_view name = TrimIniBlanks(line.substr(1, close - 1));
        if (name.empty())
            return;
        store.sections.push_back(IniSection{std::string(name), {}});
        return;
    }
    const std::size_t equals = line.find('=');
    // Counting from firstNewSection keeps items of this text from landing in a section that an
    // earlier read already put in the store.
    if (equals == std::string_view::npos || store.sections.size() <= firstNewSection)
        return; // no item, or an item before the file's first section
    const std::string_view tag = TrimIniBlanks(line.substr(0, equals));
    std::string_view value = TrimIniBlanks(line.substr(equals + 1));
    // A line with nothing after '=' gives no item, so an empty bare value is dropped on reading,
    // while an empty quoted one ("") is kept.
    if (tag.empty() || value.empty())
        return;
    bool quoted = false;
    // Blanks are trimmed before the quotes come off, so blanks inside them survive; a lone '"'
    // stays an unquoted value.
    if (value.size() > 1 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        quoted = true;
    }
    store.sections.back().items.push_back(IniItem{std::string(tag), std::string(value), quoted});
}

} // namespace

bool IsIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string_view TrimIniBlanks(std::string_view text)
{
    while (!text.empty() && IsIniBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsIniBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IniNamesMatch(std::string_view a, std::string_view b)
{
    return EqualIgnoringCase(TrimIniBlanks(a), TrimIniBlanks(b));
}

std::string FormatIniText(const IniStore& store)
{
    std::string out;
    for (const IniSection& section : store.sections) {
        out += '[';
        out += section.name;
        out += ']';
        out += kLineEnd;
        for (const IniItem& item : section.items)
            AppendItem(out, item);
        out += kLineEnd;
    }
    return out;
}

void ParseIniText(std::string_view bytes, IniStore& store)
{
    const std::size_t firstNewSection = store.sections.size();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n' && bytes[end] != '\0')
            ++end;
        ParseLine(bytes.substr(start, std::min(end - start, kMaxLineLength)), store,
                  firstNewSection);
        // Example: "a\r\n\r\nb" gives the lines a, an empty line and b, since each CR LF pair is
        // consumed as one end but two pairs are two ends.
        if (end < bytes.size()) {
            const char lineEnd = bytes[end++];
            // CR LF and LF CR are one line end.
            if (end < bytes.size() && ((lineEnd == '\r' && bytes[end] == '\n') ||
                                       (lineEnd == '\n' && bytes[end] == '\r')))
                ++end;
        }
        start = end;
    }
    // Only sections added by this parse are joined, so sections already in the store are not
    // rescanned.
    for (std::size_t s = firstNewSection; s < store.sections.size(); ++s)
        JoinMultiLineItems(store.sections[s]);
}
