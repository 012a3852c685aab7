// Text helpers shared by every subsystem: capacities and forbidden characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text cut to at most maxBytes bytes. A cut never splits a UTF-8 character:
// it falls back to the start of the character that would not fit whole.
std::string CutToCapacity(std::string_view text, std::size_t maxBytes);

// True when the text holds any of the characters that file names may not
// contain: / \ : . * ? " < > |
bool HasForbiddenFileNameCharacter(std::string_view text);
