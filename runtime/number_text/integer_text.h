// Whole numbers as text: the token rules of a whole-number read and the
// decimal text that writes one. Pure: nothing here knows of channels.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "short_string.h"

namespace runtime {

// The value of a decimal digit "0" to "9"; nothing for any other byte. The
// one digit test of the number texts.
inline std::optional<std::uint32_t> decimal_digit(char c) {
  if (c < '0' || c > '9') return std::nullopt;
  return static_cast<std::uint32_t>(c - '0');
}

// A whole-number token: an optional sign, then decimal digits, or "$", "x",
// "X", "0x" or "0X" and up to eight significant hexadecimal digits. Nothing
// when the token does not convert.
std::optional<std::int32_t> parse_integer(std::string_view token);

// The decimal digits, "-" before a negative value, with leading blanks up to
// the width (at most 255); a longer number is never cut.
ShortString<short_string_limit> integer_text(std::int32_t value,
                                             std::int32_t width);

}  // namespace runtime
