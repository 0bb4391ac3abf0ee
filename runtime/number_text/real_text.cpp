// The real-number text.
//
// Reading (parse_real):
//   1. m := m * 10 + digit over all digits of the token, in extended.
//   2. The exponent wraps as a 32-bit integer; q := exponent - fraction digits,
//      in 64 bits, so that q itself never wraps.
//   3. q >= 5120 gives infinity, q <= -5120 zero, otherwise m * 10^q.
//   4. A "-" negates last, so "-0" is negative zero.
// Writing (real_text):
//   1. decimal_scale brings v into 1 <= v < 16 and counts the powers of ten.
//   2. decimal_digits takes M := v * 10^17 rounded to an integer: its 18
//      digits (19 with a leading 1) are all the value gives, zeros follow.
//   3. The digit string is rounded half up at the last digit shown; in
//      scientific notation a scaled value of ten or more, which shows its
//      leading 1, is rounded at the digits after it.
#include "real_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "integer_text.h"
#include "powers_of_ten.h"

namespace runtime {

namespace {

// 10^5120 lies beyond the extended range, 10^-5120 below its denormals.
constexpr std::int32_t power_limit = 5120;
constexpr std::int32_t max_width = short_string_limit;
// L, 35 + 1 integer digits, the point, a sign and 216 decimals make 255.
constexpr std::int32_t max_decimals = 216;
constexpr std::int32_t max_fixed_exponent = 35;
// M = v * 10^17 for v below 16 lies below 1.6 * 10^18, which 64 bits hold:
// a leading 0 or 1 and 18 digits.
constexpr std::int32_t digit_string_length = 18;
// Around its digits a scientific text has its sign, the point, "E", the
// exponent's sign and four digits; it shows at least the first digit and
// one after the point, and at most the digit string.
constexpr std::int32_t scientific_frame = 8;
constexpr std::int32_t fewest_scientific_digits = 2;
constexpr std::uint64_t ten_to_the_18 = 1'000'000'000'000'000'000;

// Sign, exponent and significand as the x87 unit holds them.
struct ExtendedBits {
  bool negative;
  int biased_exponent;        // 0 for zero and denormals
  std::uint64_t significand;  // with its explicit leading bit
};

constexpr int exponent_bias = 16383;
constexpr int special_exponent = 0x7FFF;  // infinities and NaNs

ExtendedBits bits_of(Extended v) {
  const SoftExtended bits = bits_of_extended(v);
  return {(bits.sign_and_exponent & 0x8000) != 0,
          bits.sign_and_exponent & 0x7FFF, bits.significand};
}

// p with 2^p <= v < 2^(p+1), for finite v > 0.
int binary_exponent(const ExtendedBits& bits) {
  // A denormal's lowest bit stands for 2^-16445.
  constexpr int denormal_exponent = 1 - exponent_bias - 63;
  if (bits.biased_exponent != 0) return bits.biased_exponent - exponent_bias;
  return 63 - std::countl_zero(bits.significand) + denormal_exponent;
}

// floor(p * 19728 / 2^16), just below p * log10 2: the upper 16 bits of the
// 16 x 16-bit signed product.
std::int32_t decimal_exponent_estimate(int p) {
  const std::int32_t product =
      std::int32_t{static_cast<std::int16_t>(p)} * 19728;
  return static_cast<std::int16_t>(product >> 16);
}

template <std::size_t count>
constexpr std::array<Extended, count> extended_powers(
    const std::array<PowerOfTen, count>& powers) {
  std::array<Extended, count> values{};
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = extended_of_constant(powers[i].significand, powers[i].exponent);
  }
  return values;
}

constexpr auto small_powers = extended_powers(powers_of_ten_small);
constexpr auto medium_powers = extended_powers(powers_of_ten_medium);
constexpr auto large_powers = extended_powers(powers_of_ten_large);
constexpr Extended ten = small_powers[1];

// One factor of each group scales by 10^k, the group's index taken from k.
struct PowerGroup {
  const Extended* powers;
  std::int32_t step;
  std::int32_t count;
};

constexpr std::array<PowerGroup, 3> power_groups = {{
    {small_powers.data(), 1, 32},
    {medium_powers.data(), 32, 16},
    {large_powers.data(), 512, 10},
}};

// v * 10^k for 0 <= k < 5120, rounded after each factor.
Extended multiplied_by_power_of_ten(Extended v, std::int32_t k) {
  for (const auto& group : power_groups) {
    const std::int32_t index = k / group.step % group.count;
    if (index != 0) v = extended_product(v, group.powers[index]);
  }
  return v;
}

// v / 10^k for 0 <= k < 5120, by the same factors in the same order.
Extended divided_by_power_of_ten(Extended v, std::int32_t k) {
  for (const auto& group : power_groups) {
    const std::int32_t index = k / group.step % group.count;
    if (index != 0) v = extended_quotient(v, group.powers[index]);
  }
  return v;
}

// Takes the digits from at on into m, m := m * 10 + digit, each step in the
// extended format; gives the place after them.
std::size_t accumulate_digits(std::string_view token, std::size_t at,
                              Extended& m) {
  for (; at < token.size(); ++at) {
    const auto digit = decimal_digit(token[at]);
    if (!digit) break;
    m = extended_sum(extended_product(m, ten), extended_of_integer(*digit));
  }
  return at;
}

bool is_sign(std::string_view token, std::size_t at) {
  return at < token.size() && (token[at] == '+' || token[at] == '-');
}

Extended value_of(Extended m, std::int64_t q) {
  if (q >= power_limit) {
    return extended_of_double(std::numeric_limits<double>::infinity());
  }
  if (q <= -power_limit) return Extended{};
  const auto k = static_cast<std::int32_t>(q);
  if (k < 0) return divided_by_power_of_ten(m, -k);
  const Extended value = multiplied_by_power_of_ten(m, k);
  extended_settle(value);
  return value;
}

constexpr std::array<std::uint64_t, 19> integer_powers_of_ten = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// M := v * 10^17 rounded to an integer, to nearest with ties to even, for
// 0 <= v < 16.
std::uint64_t scaled_integer(Extended v) {
  return static_cast<std::uint64_t>(
      extended_rounded_integer(extended_product(v, small_powers[17])));
}

// Writes n as exactly count decimal digits, leading zeros included.
void write_digits(std::uint64_t n, std::int32_t count, char* digits) {
  for (std::int32_t i = count - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

// Writes the digit string of M rounded at count digits (zeros after the
// 18th) and gives the leading digit.
int rounded_digits(std::uint64_t m, std::int32_t count, char* digits) {
  int leading = 0;
  if (m >= ten_to_the_18) {
    leading = 1;
    m -= ten_to_the_18;
  }
  const std::int32_t kept = std::min(count, digit_string_length);
  const std::uint64_t cut = integer_powers_of_ten[digit_string_length - kept];
  // Adding half the cut rounds up where the first digit cut off is 5 or more.
  const std::uint64_t half = kept < digit_string_length ? cut / 2 : 0;
  std::uint64_t head = (m + half) / cut;
  if (head == integer_powers_of_ten[kept]) {
    ++leading;
    head = 0;
  }
  write_digits(head, kept, digits);
  std::fill(digits + kept, digits + count, '0');
  return leading;
}

// Right-aligns a text of the given length in the width: writes the blanks
// and gives the place where the text goes.
char* text_place(ShortString<short_string_limit>& field, std::int32_t length,
                 std::int32_t width) {
  const std::int32_t blanks = width > length ? width - length : 0;
  std::fill_n(field.bytes.begin(), blanks, ' ');
  field.length = static_cast<std::uint8_t>(blanks + length);
  return field.bytes.data() + blanks;
}

ShortString<short_string_limit> right_aligned(std::string_view text,
                                              std::int32_t width) {
  ShortString<short_string_limit> field;
  std::copy(text.begin(), text.end(),
            text_place(field, static_cast<std::int32_t>(text.size()), width));
  return field;
}

std::string_view special_text(const ExtendedBits& bits) {
  if (bits.significand != std::uint64_t{1} << 63) return "Nan";
  return bits.negative ? "-Inf" : "+Inf";
}

// The digits shown: L when it is 1, then digits 1 to count.
struct ShownDigits {
  std::array<char, max_width + 1> bytes;
  const char* first;
  std::int32_t length;
};

void show_digits(ShownDigits& shown, std::uint64_t m, std::int32_t count) {
  shown.bytes[0] = '1';
  const int leading = rounded_digits(m, count, shown.bytes.data() + 1);
  shown.first = shown.bytes.data() + 1 - leading;
  shown.length = count + leading;
}

ShortString<short_string_limit> fixed_text(const ScaledValue& scaled,
                                           bool negative, std::int32_t decimals,
                                           std::int32_t width) {
  ShownDigits shown;
  show_digits(shown, scaled_integer(scaled.value),
              scaled.exponent + 1 + decimals);
  const std::int32_t integer_digits = shown.length - decimals;
  const std::int32_t length =
      (negative ? 1 : 0) + integer_digits + (decimals > 0 ? 1 + decimals : 0);
  ShortString<short_string_limit> field;
  char* text = text_place(field, length, width);
  if (negative) *text++ = '-';
  text = std::copy_n(shown.first, integer_digits, text);
  if (decimals > 0) {
    *text++ = '.';
    std::copy_n(shown.first + integer_digits, decimals, text);
  }
  return field;
}

ShortString<short_string_limit> scientific_text(const ScaledValue& scaled,
                                                bool negative,
                                                std::int32_t width) {
  const std::int32_t n =
      std::clamp(width, fewest_scientific_digits + scientific_frame,
                 digit_string_length + scientific_frame) -
      scientific_frame;
  const std::uint64_t m = scaled_integer(scaled.value);
  // A scaled value of ten or more shows its leading 1 and n - 1 digits after
  // it: round at those n - 1, rather than at n and then cut the last.
  const bool ten_or_more = m >= ten_to_the_18;
  const std::int32_t count = ten_or_more ? n - 1 : n;
  ShownDigits shown;
  show_digits(shown, m, count);
  const std::int32_t exponent =
      scaled.exponent + (shown.length > count ? 1 : 0);
  ShortString<short_string_limit> field;
  char* text = text_place(field, n + 8, width);
  *text++ = negative ? '-' : ' ';
  *text++ = shown.first[0];
  *text++ = '.';
  text = std::copy_n(shown.first + 1, n - 1, text);
  *text++ = 'E';
  *text++ = exponent < 0 ? '-' : '+';
  std::uint32_t magnitude = exponent < 0 ? 0u - exponent : exponent;
  for (int place = 3; place >= 0; --place) {
    text[place] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  return field;
}

}  // namespace

std::optional<Extended> parse_real(std::string_view token) {
  std::size_t at = 0;
  const bool negative = is_sign(token, 0) && token[0] == '-';
  if (is_sign(token, 0)) {
    if (token.size() == 1) return std::nullopt;
    at = 1;
  }
  Extended m{};
  at = accumulate_digits(token, at, m);
  std::uint32_t fraction_digits = 0;
  if (at < token.size() && token[at] == '.') {
    const std::size_t first = at + 1;
    at = accumulate_digits(token, first, m);
    fraction_digits = static_cast<std::uint32_t>(at - first);
  }
  std::uint32_t exponent = 0;
  if (at < token.size() && (token[at] == 'E' || token[at] == 'e')) {
    ++at;
    const bool negative_exponent = is_sign(token, at) && token[at] == '-';
    if (is_sign(token, at)) ++at;
    const std::size_t first = at;
    for (; at < token.size() && decimal_digit(token[at]); ++at) {
      exponent = exponent * 10 + *decimal_digit(token[at]);
    }
    if (at == first) return std::nullopt;
    if (negative_exponent) exponent = 0u - exponent;
  }
  if (at != token.size()) return std::nullopt;
  const Extended value =
      value_of(m, std::int64_t{static_cast<std::int32_t>(exponent)} -
                      std::int64_t{fraction_digits});
  return negative ? extended_negated(value) : value;
}

ScaledValue decimal_scale(Extended v) {
  std::int32_t exponent = 0;
  for (ExtendedBits bits = bits_of(v); bits.significand != 0;
       bits = bits_of(v)) {
    const std::int32_t k = decimal_exponent_estimate(binary_exponent(bits));
    if (k == 0) break;
    if (k > 0) {
      v = divided_by_power_of_ten(v, k);
    } else {
      v = multiplied_by_power_of_ten(v, -k);
    }
    exponent += k;
  }
  return {exponent, v};
}

DecimalDigits decimal_digits(Extended v, std::int32_t count) {
  const std::int32_t kept = std::clamp(count, 0, max_width);
  DecimalDigits result;
  result.leading =
      rounded_digits(scaled_integer(v), kept, result.digits.bytes.data());
  result.digits.length = static_cast<std::uint8_t>(kept);
  return result;
}

ShortString<short_string_limit> real_text(Extended value, std::int32_t width,
                                          std::int32_t decimals) {
  width = std::min(width, max_width);
  const ExtendedBits bits = bits_of(value);
  if (bits.biased_exponent == special_exponent) {
    return right_aligned(special_text(bits), width);
  }
  const Extended v = bits.negative ? extended_negated(value) : value;
  if (decimals < 0) {
    return scientific_text(decimal_scale(v), bits.negative, width);
  }
  ScaledValue scaled{0, v};
  if (!extended_less(v, ten)) scaled = decimal_scale(v);
  if (scaled.exponent > max_fixed_exponent) {
    return scientific_text(scaled, bits.negative, width);
  }
  return fixed_text(scaled, bits.negative, std::min(decimals, max_decimals),
                    width);
}

bool double_overflows(Extended value) {
  // The midpoint between the largest double and 2^1024, 2^1024 - 2^970,
  // rounds up to 2^1024.
  constexpr Extended limit = extended_of_constant(0xFFFFFFFFFFFFFC00, 960);
  const ExtendedBits bits = bits_of(value);
  if (bits.biased_exponent == special_exponent) return false;
  return !extended_less(bits.negative ? extended_negated(value) : value, limit);
}

}  // namespace runtime
