// Escaping of string values in INI texts, and the integer form of values.
#pragma once

#include <string>
#include <string_view>

// Tab, LF, CR, double quote and backslash as \t \n \r \" \\; every other
// control character (codes 0 to 31 and 127) as \x and two lower-case hex
// digits; every other byte as itself.
std::string EscapeIniString(std::string_view text);
// The reverse: \n \r \t, \x with two hex digits (either case), a backslash
// before any other character gives that character, a trailing backslash is
// dropped. A \x without two hex digits gives "x".
std::string UnescapeIniString(std::string_view text);

// Blanks around, at most one sign, decimal digits, nothing else, within the
// 32-bit signed range.
bool ParseIniInteger(std::string_view text, int& value);
