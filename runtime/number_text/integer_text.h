// Whole numbers as text: the token rules of a whole-number read and the
// decimal text that writes one. Pure: nothing here knows of channels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "short_string.h"

namespace runtime {

// A whole-number token: an optional sign, then decimal digits, or "$", "x",
// "X", "0x" or "0X" and up to eight significant hexadecimal digits. Nothing
// when the token does not convert.
std::optional<std::int32_t> parse_integer(std::string_view token);

// "00" to "99": decimal digits written two at a time.
inline constexpr std::array<char, 200> decimal_digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The two digits of n, below 100.
inline const char* digit_pair(std::uint32_t n) {
  return decimal_digit_pairs.data() + std::size_t{2} * n;
}

// The most bytes the decimal text of a 32-bit value takes: "-2147483648".
inline constexpr std::int32_t integer_digits_limit = 11;

// The decimal digits, "-" before a negative value, with leading blanks up to
// the width (at most 255); a longer number is never cut.
ShortString<short_string_limit> integer_text(std::int32_t value,
                                             std::int32_t width);

// The same text into field, which has room for the width and for
// integer_digits_limit bytes; gives its length. No string is made.
std::int32_t integer_field(std::int32_t value, std::int32_t width, char* field);

}  // namespace runtime
