/*
 * Converts string values to and from the escaped form kept between quotes in an INI text, and
 * reads a value as a 32-bit signed integer. Escaping and unescaping invert each other for any byte
 * string, and bytes from 128 up pass through both unchanged.
 */
#include "core/ini/ini_escape.h"

#include "core/ini/ini_store_model.h"

#include <cstdint>
#include <limits>

namespace {

// Gives 0 to 15 for a hex digit in either case, and -1 for any other character, which the \x
// decoder treats as no escape.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EscapeIniString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // code is the unsigned byte, so bytes from 128 up are copied as they are; code 1 is
            // written as \x01.
            if (code < 32 || code == 127) {
                out += "\\x";
                out += kHex[code >> 4];
                out += kHex[code & 0x0F];
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string UnescapeIniString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            break; // a trailing backslash is dropped
        const char c = text[i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // A missing or non-hex digit emits only the x and leaves the following characters to
            // be read as plain text: "\xg1" gives "xg1".
            const int high = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
            } else {
                out += 'x';
            }
            break;
        }
        default: out += c;
        }
    }
    return out;
}

bool ParseIniInteger(std::string_view text, int& value)
{
    // Blanks are trimmed before the sign is looked at, so "- 5" fails at the blank.
    text = TrimIniBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // The magnitude bound is held in 64 bits: 2147483647 when positive, 2147483648 when negative.
    // It is checked after each digit, so a long digit run stops before it can overflow.
    const std::int64_t limit = negative
                                   ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                   : std::numeric_limits<int>::max();
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}
