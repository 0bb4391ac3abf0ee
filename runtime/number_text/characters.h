// The characters of the system's text. On the Linux build text is UTF-8, in
// which a character takes one to four bytes; on the Windows build the code
// pages of the console give every character one byte. The build chooses the
// file: characters_utf8.cpp or characters_single_byte.cpp.
#pragma once

#include <string_view>

namespace runtime {

// The bytes of the text's first character: in UTF-8 the whole sequence when
// the text begins with a complete, well-formed one, and the first byte alone
// otherwise; empty for the empty text.
std::string_view first_character(std::string_view text);

}  // namespace runtime
