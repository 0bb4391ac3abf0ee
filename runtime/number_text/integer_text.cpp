#include "integer_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace runtime {

namespace {

constexpr std::uint32_t largest_positive =
    std::numeric_limits<std::int32_t>::max();

// A value above these fails before its next digit is added: one more digit
// on 214748365 passes 2147483648, the largest magnitude, and one more
// hexadecimal digit on 0x10000000 passes 32 bits.
constexpr std::uint32_t most_before_a_decimal_digit =
    std::numeric_limits<std::int32_t>::max() / 10;
constexpr std::uint32_t most_before_a_hexadecimal_digit =
    std::numeric_limits<std::uint32_t>::max() / 16;

// The digits of the largest magnitude, 2147483648, and the sign: the
// longest text, "-2147483648".
constexpr std::size_t longest_digits =
    std::numeric_limits<std::int32_t>::digits10 + 1 + 1;

std::optional<std::uint32_t> hexadecimal_digit(char c) {
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return decimal_digit(c);
}

std::string_view hexadecimal_digits(std::string_view token) {
  if (token.starts_with("0x") || token.starts_with("0X")) {
    return token.substr(2);
  }
  token.remove_prefix(1);
  return token;
}

bool is_hexadecimal(std::string_view token) {
  return token.starts_with('$') || token.starts_with('x') ||
         token.starts_with('X') || token.starts_with("0x") ||
         token.starts_with("0X");
}

// Taken as unsigned and then as signed, so FFFFFFFF gives -1.
std::optional<std::uint32_t> parse_hexadecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const auto digit = hexadecimal_digit(c);
    if (!digit || value > most_before_a_hexadecimal_digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return value;
}

// The magnitude, which may be 2147483648 for a negative number.
std::optional<std::uint32_t> parse_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const auto digit = decimal_digit(c);
    if (!digit || value > most_before_a_decimal_digit) return std::nullopt;
    value = value * 10 + *digit;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> parse_integer(std::string_view token) {
  const bool negative = token.starts_with('-');
  if (negative || token.starts_with('+')) token.remove_prefix(1);
  if (is_hexadecimal(token)) {
    const auto value = parse_hexadecimal(hexadecimal_digits(token));
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *value : *value);
  }
  const auto magnitude = parse_decimal(token);
  // A negative number reaches one further: -2147483648.
  if (!magnitude || *magnitude > largest_positive + (negative ? 1 : 0)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

ShortString<short_string_limit> integer_text(std::int32_t value,
                                             std::int32_t width) {
  // to_chars writes no further than the end it is given.
  std::array<char, longest_digits> digits{};
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const std::string_view number(digits.data(), written.ptr);
  const std::int32_t blanks =
      std::max(std::min(width, short_string_limit) -
                   static_cast<std::int32_t>(number.size()),
               0);
  ShortString<short_string_limit> text;
  std::fill_n(text.bytes.begin(), blanks, ' ');
  text.length = static_cast<std::uint8_t>(blanks);
  append_text(text, number);
  return text;
}

}  // namespace runtime
