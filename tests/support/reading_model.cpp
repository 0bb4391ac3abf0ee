/*
 * Works out what the read rules give for text already in memory, with a position in a ModelInput
 * as the one thing that changes between calls. model_input cuts the bytes at the end of input
 * first, so the readers that take a ModelInput need only ask ended() and never look for byte 26.
 * The text and number readers leave the byte they stop at unread; model_skip_line is the one that
 * consumes an LF, so it has to be called to move past a line. model_integer and model_real_token
 * judge a token already cut out, such as one from model_number_token.
 */
#include "reading_model.h"

#include <algorithm>

#include "text_channel.h"

namespace {

int digit_in_base(char c, int base) {
  // 99 lies above both bases in use, so the one comparison at the end refuses non-digits and
  // digits too large: 'a' is 10, kept in base 16 and -1 in base 10.
  int digit = 99;
  if (c >= '0' && c <= '9') digit = c - '0';
  if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  return digit < base ? digit : -1;
}

// "0x" and "0X" take two bytes, "$", "x" and "X" one; 0 for a decimal token.
std::size_t hexadecimal_prefix(std::string_view token) {
  if (token.starts_with("0x") || token.starts_with("0X")) return 2;
  if (token.starts_with('$') || token.starts_with('x') ||
      token.starts_with('X')) {
    return 1;
  }
  return 0;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::int32_t> model_integer(std::string_view token) {
  const bool negative = token.starts_with('-');
  // The sign comes off before the prefix: "-$10" gives -16, but "$-10" fails at its '-'.
  if (negative || token.starts_with('+')) token.remove_prefix(1);
  const std::size_t prefix = hexadecimal_prefix(token);
  const int base = prefix > 0 ? 16 : 10;
  token.remove_prefix(prefix);
  if (token.empty()) return std::nullopt;

  // Hexadecimal takes at most 8 significant digits, decimal at most 10.
  const int most_digits = base == 16 ? 8 : 10;
  int significant = 0;
  std::uint64_t value = 0;
  for (const char c : token) {
    const int digit = digit_in_base(c, base);
    if (digit < 0) return std::nullopt;
    // Leading zeros are not counted, so "000000000012" has two significant digits.
    if (significant > 0 || digit > 0) ++significant;
    if (significant > most_digits) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) +
            static_cast<std::uint64_t>(digit);
  }
  if (base == 16) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Eight hexadecimal digits fill the 32 bits, so no range check is needed: "$FFFFFFFF" gives -1
    // and "-$FFFFFFFF" gives 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (value > limit) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

RealToken model_real_token(std::string_view token) {
  RealToken reading;
  std::size_t at = 0;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    reading.negative = token[0] == '-';
    if (token.size() == 1) return reading;
    at = 1;
  }
  // For "12.50e1" digits becomes "1250" and after_point 2, so q is 1 - 2 = -1.
  std::string digits;
  std::int64_t after_point = 0;
  for (; at < token.size() && is_digit(token[at]); ++at) digits += token[at];
  if (at < token.size() && token[at] == '.') {
    for (++at; at < token.size() && is_digit(token[at]); ++at) {
      digits += token[at];
      ++after_point;
    }
  }
  std::uint32_t written_exponent = 0;
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    ++at;
    const bool negative_exponent = at < token.size() && token[at] == '-';
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) ++at;
    if (at == token.size() || !is_digit(token[at])) return reading;
    for (; at < token.size() && is_digit(token[at]); ++at) {
      written_exponent =
          written_exponent * 10u + static_cast<std::uint32_t>(token[at] - '0');
    }
    if (negative_exponent) written_exponent = 0u - written_exponent;
  }
  if (at != token.size()) return reading;
  reading.valid = true;
  // A mantissa of zeros alone finds no position; the bound makes that an empty string where substr
  // would throw.
  reading.significant_digits =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  reading.q = static_cast<std::int32_t>(written_exponent) - after_point;
  return reading;
}

std::string_view model_readable(std::string_view input) {
  return input.substr(
      0, input.find(static_cast<char>(runtime::end_of_input_byte)));
}

std::vector<std::string> model_lines(std::string_view input) {
  std::string_view rest = model_readable(input);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string line(rest.substr(0, end));
    std::erase(line, '\r');
    lines.push_back(std::move(line));
    // Without an LF, end + 1 would pass the end of rest.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return lines;
}

ModelInput model_input(std::string_view input) {
  return {model_readable(input)};
}

void model_skip_line(ModelInput& in) {
  while (!in.ended()) {
    const char byte = in.bytes[in.position++];
    if (byte == '\n') return;
  }
}

std::string model_number_token(ModelInput& in, std::size_t limit) {
  while (!in.ended() && in.next() <= ' ') ++in.position;
  std::string token;
  while (!in.ended() && in.next() > ' ' && token.size() < limit) {
    token += in.bytes[in.position++];
  }
  return token;
}

std::string model_text(ModelInput& in, std::size_t capacity) {
  std::string text;
  while (!in.ended() && text.size() < capacity && in.next() != '\n') {
    const char byte = in.bytes[in.position++];
    // A dropped CR takes none of the capacity.
    if (byte != '\r') text += byte;
  }
  return text;
}

std::string model_long_text(ModelInput& in) {
  std::string text;
  std::string piece;
  // A piece shorter than 255 shows that the LF or the end was met; a text of exactly 255 bytes
  // takes a second pass, which adds an empty piece.
  do {
    piece = model_text(in, 255);
    text += piece;
  } while (piece.size() == 255);
  return text;
}
