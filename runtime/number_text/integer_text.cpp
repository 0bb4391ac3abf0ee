#include "integer_text.h"

#include <algorithm>
#include <array>

namespace runtime {

namespace {

std::optional<std::uint32_t> digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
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
    const auto digit = digit_value(c);
    if (!digit) return std::nullopt;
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
    if (digit > 9 || value > 214748364) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::int32_t digit_count(std::uint32_t magnitude) {
  std::int32_t count = 1;
  for (std::uint32_t power = 10; count < 10 && magnitude >= power;
       power *= 10) {
    ++count;
  }
  return count;
}

}  // namespace

std::optional<std::int32_t> parse_integer(std::string_view token) {
  const bool negative = token.starts_with('-');
  if (negative || token.starts_with('+')) token.remove_prefix(1);
  if (is_hexadecimal(token)) {
    const auto value = parse_hexadecimal(hexadecimal_digits(token));
    if (!value) return std::nullopt;
    const auto signed_value = static_cast<std::int32_t>(*value);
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

std::int32_t integer_field(std::int32_t value, std::int32_t width,
                           char* field) {
  // The usual numbers of a listing and a stamp: below 10000, in a field of
  // at most four, whose blanks are written at once.
  constexpr std::int32_t short_field = 4;
  if (value >= 0 && value < 10000 && width <= short_field) {
    auto rest = static_cast<std::uint32_t>(value);
    const std::int32_t count = 1 + (rest >= 10 ? 1 : 0) +
                               (rest >= 100 ? 1 : 0) + (rest >= 1000 ? 1 : 0);
    const std::int32_t blanks = std::max(width - count, 0);
    std::fill_n(field, short_field, ' ');
    char* end = field + blanks + count;
    if (rest >= 100) {
      end -= 2;
      std::copy_n(digit_pair(rest % 100), 2, end);
      rest /= 100;
    }
    if (rest >= 10) {
      std::copy_n(digit_pair(rest), 2, end - 2);
    } else {
      end[-1] = static_cast<char>('0' + rest);
    }
    return blanks + count;
  }
  auto magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                             : static_cast<std::uint32_t>(value);
  const std::int32_t count = digit_count(magnitude) + (value < 0 ? 1 : 0);
  const std::int32_t blanks =
      std::max(std::min(width, short_string_limit) - count, 0);
  for (std::int32_t i = 0; i < blanks; ++i) field[i] = ' ';
  char* digit = field + blanks + count;
  for (; magnitude >= 100; magnitude /= 100) {
    digit -= 2;
    std::copy_n(digit_pair(magnitude % 100), 2, digit);
  }
  if (magnitude >= 10) {
    digit -= 2;
    std::copy_n(digit_pair(magnitude), 2, digit);
  } else {
    *--digit = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--digit = '-';
  return blanks + count;
}

ShortString<short_string_limit> integer_text(std::int32_t value,
                                             std::int32_t width) {
  ShortString<short_string_limit> text;
  text.length =
      static_cast<std::uint8_t>(integer_field(value, width, text.bytes.data()));
  return text;
}

}  // namespace runtime
