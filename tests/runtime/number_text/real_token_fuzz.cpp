// Real numbers as text, under the programs' own x87 setting (faults on
// invalid operation, division by zero and overflow), so that any such fault
// in the runtime's conversions ends the run as a finding. The first byte of
// an input chooses what the rest is:
//   - a token: parse_real accepts exactly the tokens of the syntax, and its
//     value is the one the C library reads, exactly for at most 19
//     significant digits and an exponent q from -27 to 27 (where one
//     rounding is all that parse_real makes), otherwise within a few
//     roundings;
//   - an extended value, a width and decimals: real_text gives a text of at
//     most 255 characters in the form real_text chooses, whose value lies
//     within half a unit of its last digit (and the error of 18 digits) of the
//     value;
//   - a double: its 18-digit scientific text reads back to the same double.
// The reference conversions run with every fault masked.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "platform.h"
#include "program_frame.h"
#include "reading_model.h"
#include "real_text.h"

using namespace runtime;

namespace {

// Every fault masked; the same precision and rounding as the programs'.
constexpr std::uint16_t masked_control_word = 0x137F;

void with_program_setting() {
  platform_load_floating_point_setting(floating_point_control_word);
}

void with_faults_masked() {
  platform_load_floating_point_setting(masked_control_word);
}

Extended library_value(const std::string& text) {
  with_faults_masked();
  return std::strtold(text.c_str(), nullptr);
}

Extended magnitude(Extended v) {
  return std::signbit(v) ? -v : v;
}

// The largest decimal exponent of a value that no scaling step can carry
// beyond the extended range (about 1.19e4932).
constexpr std::int64_t safe_magnitude = 4931;
constexpr std::int64_t power_limit = 5120;

void check_token(std::string_view token) {
  if (token.size() > 64) token = token.substr(0, 64);
  const RealToken reading = model_real_token(token);
  const std::int64_t digit_count =
      static_cast<std::int64_t>(reading.significant_digits.size());
  const bool may_overflow = reading.valid && digit_count > 0 &&
                            reading.q < power_limit &&
                            digit_count + reading.q > safe_magnitude;
  if (may_overflow) return;  // the overflow fault: run-time error 205

  with_program_setting();
  const auto value = parse_real(token);
  require(value.has_value() == reading.valid);
  if (!value) return;
  with_faults_masked();
  require(std::signbit(*value) == reading.negative);
  const Extended v = magnitude(*value);
  // Infinity from the exponent alone, whatever the digits are.
  if (reading.q >= power_limit) {
    require(std::isinf(v));
    return;
  }
  if (digit_count == 0 || reading.q <= -power_limit) {
    require(v == 0);
    return;
  }
  const Extended expected = library_value(reading.significant_digits + "e" +
                                          std::to_string(reading.q));
  if (digit_count <= 19 && reading.q >= -27 && reading.q <= 27) {
    require(v == expected);
  } else if (expected > 0x1p-16300L) {
    require(std::fabs(v - expected) <= expected * 0x1p-55L);
  }
}

// Leading blanks up to the width, then the text, which is never cut.
void check_alignment(std::string_view text, std::size_t natural,
                     std::int32_t width) {
  const auto field = static_cast<std::size_t>(std::clamp(width, 0, 255));
  require(text.size() == std::max(natural, field));
  require(text.find_first_not_of(' ') >= text.size() - natural);
}

bool all_digits(std::string_view s) {
  return !s.empty() &&
         s.find_first_not_of("0123456789") == std::string_view::npos;
}

void check_fixed(std::string_view body, Extended v, bool negative,
                 std::int32_t decimals) {
  require(body.starts_with('-') == negative);
  if (negative) body.remove_prefix(1);
  const std::int32_t shown = std::min(decimals, 216);
  const std::size_t point = body.find('.');
  if (shown == 0) {
    require(all_digits(body));
  } else {
    require(point != std::string_view::npos);
    require(all_digits(body.substr(0, point)));
    require(all_digits(body.substr(point + 1)));
    require(body.size() - point - 1 == static_cast<std::size_t>(shown));
  }
  const Extended read = library_value(std::string(body));
  const Extended unit = library_value("1e-" + std::to_string(shown));
  const Extended tolerance =
      unit / 2 * (1 + 0x1p-60L) + 3e-17L * std::fmax(1, v);
  require(std::fabs(read - v) <= tolerance);
}

// "-" or a blank, a digit, ".", n - 1 digits, "E", a sign, four digits.
void check_scientific(std::string_view text, Extended v, bool negative,
                      std::size_t n) {
  require(text[0] == (negative ? '-' : ' '));
  require(all_digits(text.substr(1, 1)) && text[2] == '.');
  require(all_digits(text.substr(3, n - 1)) && text[n + 2] == 'E');
  require(text[n + 3] == '+' || text[n + 3] == '-');
  require(all_digits(text.substr(n + 4)) && text.size() == n + 8);
  require(text[1] != '0' || v == 0);
  const Extended read = library_value(std::string(text.substr(1)));
  if (std::isinf(read)) return;  // rounded up beyond the extended range
  const Extended tolerance =
      std::fmax(read, v) * (library_value("5e-" + std::to_string(n)) + 3e-17L) *
      (1 + 0x1p-60L);
  require(std::fabs(read - v) <= tolerance);
}

void check_text(Extended value, std::int32_t width, std::int32_t decimals) {
  with_program_setting();
  const auto field = real_text(value, width, decimals);
  with_faults_masked();
  const std::string_view text = text_of(field);
  const bool negative = std::signbit(value);
  const std::string_view body =
      text.substr(std::min(text.find_first_not_of(' '), text.size()));
  if (std::isnan(value) || std::isinf(value)) {
    const std::string_view expected =
        std::isnan(value) ? "Nan" : (negative ? "-Inf" : "+Inf");
    require(body == expected);
    check_alignment(text, expected.size(), width);
    return;
  }
  const Extended v = magnitude(value);
  const bool scientific = body.find('E') != std::string_view::npos;
  if (decimals < 0) require(scientific);
  if (decimals >= 0 && v < 1e35L) require(!scientific);
  if (decimals >= 0 && v >= 1e37L) require(scientific);
  if (scientific) {
    const auto n = static_cast<std::size_t>(std::clamp(width - 8, 2, 18));
    check_alignment(text, n + 8, width);
    check_scientific(text.substr(text.size() - (n + 8)), v, negative, n);
  } else {
    check_alignment(text, body.size(), width);
    check_fixed(body, v, negative, decimals);
  }
}

// Any 80-bit pattern made a value the unit takes as an operand: the explicit
// leading bit set exactly for normal values, and NaNs quiet.
Extended extended_from(const std::uint8_t* bytes) {
  std::uint64_t significand;
  std::uint16_t sign_and_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_and_exponent, bytes + 8, 2);
  const std::uint16_t exponent = sign_and_exponent & 0x7FFF;
  constexpr std::uint64_t leading_bit = 1ull << 63;
  constexpr std::uint64_t quiet_bit = 1ull << 62;
  if (exponent == 0) {
    significand &= ~leading_bit;
  } else {
    significand |= leading_bit;
  }
  if (exponent == 0x7FFF && (significand & ~leading_bit) != 0) {
    significand |= quiet_bit;
  }
  Extended v = 0;
  std::memcpy(&v, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &sign_and_exponent, 2);
  return v;
}

std::int32_t small_number(const std::uint8_t* bytes) {
  std::int16_t number;
  std::memcpy(&number, bytes, 2);
  return number;
}

void check_double_round_trip(const std::uint8_t* bytes) {
  double d;
  std::memcpy(&d, bytes, 8);
  if (!std::isfinite(d)) return;
  with_program_setting();
  const auto field = real_text(d, 26, -1);
  const auto text = text_of(field);
  const auto value = parse_real(text.substr(text.find_first_not_of(' ')));
  require(value.has_value());
  const double back = static_cast<double>(*value);
  with_faults_masked();
  require(std::memcmp(&back, &d, sizeof d) == 0);
}

}  // namespace

void check_input(FuzzInput bytes) {
  if (bytes.empty()) return;
  const std::uint8_t mode = bytes[0] % 3;
  const FuzzInput rest = bytes.subspan(1);
  const std::uint8_t* data = rest.data();
  const std::size_t size = rest.size();
  if (mode == 0) {
    check_token(input_text(rest));
  } else if (mode == 1 && size >= 14) {
    check_text(extended_from(data), small_number(data + 10),
               small_number(data + 12));
  } else if (mode == 2 && size >= 8) {
    check_double_round_trip(data);
  }
  with_faults_masked();
}
