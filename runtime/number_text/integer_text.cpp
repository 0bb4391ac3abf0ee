#include "integer_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace runtime {

namespace {

constexpr std::uint32_t largest_positive =
    std::numeric_limits<std::int32_t>::max();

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

// The digits of one base, and the largest value that takes one more digit
// without passing what the base's numbers may reach.
struct Base {
  std::uint32_t radix;
  std::uint32_t most_before_a_digit;
  std::optional<std::uint32_t> (*digit)(char c);
};

// One more digit on 214748365 passes 2147483648, the largest magnitude of a
// decimal number, which may be negative.
constexpr Base decimal = {10, std::numeric_limits<std::int32_t>::max() / 10,
                          decimal_digit};
// One more digit on 0x10000000 passes 32 bits; taken as unsigned and then as
// signed, so FFFFFFFF gives -1.
constexpr Base hexadecimal = {
    16, std::numeric_limits<std::uint32_t>::max() / 16, hexadecimal_digit};

std::optional<std::uint32_t> parse_digits(std::string_view digits,
                                          const Base& base) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const auto digit = base.digit(c);
    if (!digit || value > base.most_before_a_digit) return std::nullopt;
    value = value * base.radix + *digit;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> parse_integer(std::string_view token) {
  const bool negative = token.starts_with('-');
  if (negative || token.starts_with('+')) token.remove_prefix(1);
  if (is_hexadecimal(token)) {
    const auto value = parse_digits(hexadecimal_digits(token), hexadecimal);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *value : *value);
  }
  const auto magnitude = parse_digits(token, decimal);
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
