// The substring operations on long strings. Positions count from 1; every
// operation works on bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// Position of the first occurrence of the text, letter case mattering; 0 when
// it does not occur.
std::int32_t position_of(std::string_view text, std::string_view s);

// The first n characters; empty when n is 0 or below.
std::string first_characters(std::string_view s, std::int32_t n);

// Removes n characters from the position; nothing when n is 0 or below or the
// position lies past the end, and at most up to the end.
void remove_characters(std::string& s, std::int32_t position, std::int32_t n);

// Inserts the text so that its first character stands at the position; the
// position one past the end appends.
void insert_text(std::string& s, std::string_view text, std::int32_t position);

}  // namespace runtime
