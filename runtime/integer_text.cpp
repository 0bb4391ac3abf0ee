/*
 * Converts between 32-bit signed integers and text. Reading strips one sign, picks hexadecimal or
 * decimal by the prefix and parses an unsigned magnitude, to which the sign is applied last; a
 * malformed or out-of-range token gives no value. Writing collects the digits backwards, then
 * reverses them behind blanks that fill the width.
 */
#include "integer_text.h"

#include <algorithm>

namespace runtime {

namespace {

std::optional<std::uint32_t> digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// Needs a token that is_hexadecimal accepted, since removing a character from an empty view is
// undefined.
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
    const auto digit = digit_value(c);
    if (!digit) return std::nullopt;
    // One more digit would push the top four bits out; leading zeros keep the value small, so they
    // do not count towards the eight digits.
    if (value > 0x0FFFFFFF) return std::nullopt;
    value = value * 16 + *digit;
  }
  return value;
}

// The magnitude, which may be 2147483648 for a negative number.
std::optional<std::uint32_t> parse_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    // Bytes below '0' wrap to large values, so one test finds every non-digit.
    const auto digit =
        static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
    // From 214748364 the next digit gives at most 2147483649, which still fits in 32 bits;
    // parse_integer then applies the limit for the sign.
    if (digit > 9 || value > 214748364) return std::nullopt;
    value = value * 10 + digit;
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
    const auto signed_value = static_cast<std::int32_t>(*value);
    // Negated as unsigned, where wrapping is defined: -$FFFFFFFF gives 1.
    return negative ? static_cast<std::int32_t>(0u - *value) : signed_value;
  }
  const auto magnitude = parse_decimal(token);
  if (!magnitude) return std::nullopt;
  if (negative) {
    if (*magnitude > 2147483648u) return std::nullopt;
    return static_cast<std::int32_t>(0u - *magnitude);
  }
  if (*magnitude > 2147483647u) return std::nullopt;
  return static_cast<std::int32_t>(*magnitude);
}

ShortString<short_string_limit> integer_text(std::int32_t value,
                                             std::int32_t width) {
  // Room for ten digits and a sign, as in -2147483648.
  char digits[11];
  int count = 0;
  auto magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                             : static_cast<std::uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';

  ShortString<short_string_limit> text;
  // A width shorter than the number adds no blanks and cuts nothing off. For -42 in width 5,
  // digits holds 24-, so two blanks go before the reversed text.
  const int blanks =
      std::max(std::clamp(width, 0, short_string_limit) - count, 0);
  std::fill_n(text.bytes.data(), blanks, ' ');
  std::reverse_copy(digits, digits + count, text.bytes.data() + blanks);
  text.length = static_cast<std::uint8_t>(blanks + count);
  return text;
}

}  // namespace runtime
