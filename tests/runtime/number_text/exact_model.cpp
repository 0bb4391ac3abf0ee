/*
 * Reads and prints real numbers with exact whole-number arithmetic, rounding to a binary format
 * through rounded_quotient. A Natural is a vector of 32-bit limbs, lowest first, with no zero limb
 * on top; a Dyadic is a signed significand * 2^exponent. model_driver_line runs the whole path:
 * model_parse_real turns the token into an extended value, which is rounded to double, widened
 * again and given to model_real_text, which scales it, takes a decimal integer from it and lays
 * out the text. Intermediate results are rounded on the way, so the order of the operations is
 * part of the answer.
 */
#include "exact_model.h"

#include <algorithm>
#include <array>
#include <limits>

using namespace runtime;

namespace {

// Zero is the empty vector. compare trusts the sizes, and bit_length hands the top limb to
// __builtin_clz, which is undefined for 0, so arithmetic results are trimmed before they are
// returned.
void trim(Natural& n) {
  while (!n.empty() && n.back() == 0) n.pop_back();
}

// The limbs {0, 1} stand for 2^32: 32 * 1 + 32 - 31 gives 33 bits.
int bit_length(const Natural& n) {
  if (n.empty()) return 0;
  return static_cast<int>(32 * (n.size() - 1)) + 32 - __builtin_clz(n.back());
}

int bit_length(std::uint64_t n) {
  return n == 0 ? 0 : 64 - __builtin_clzll(n);
}

// With no zero limbs on top, the longer number is the larger; equal sizes are decided by the
// highest limb that differs.
int compare(const Natural& a, const Natural& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a := a - b, for a >= b.
void subtract(Natural& a, const Natural& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t difference =
        std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = difference < 0 ? 1 : 0;
    // The lowest possible difference is 0 - (2^32 - 1) - 1 = -2^32, so adding 2^32 once is enough
    // to bring it back into a limb.
    if (difference < 0) difference += std::int64_t{1} << 32;
    a[i] = static_cast<std::uint32_t>(difference);
  }
  trim(a);
}

Natural sum(const Natural& a, const Natural& b) {
  Natural result(std::max(a.size(), b.size()) + 1, 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    carry += std::uint64_t{i < a.size() ? a[i] : 0} + (i < b.size() ? b[i] : 0);
    result[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  trim(result);
  return result;
}

Natural product(const Natural& a, const Natural& b) {
  Natural result(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      // This cannot overflow: (2^32 - 1)^2 plus two more values of at most 2^32 - 1 is exactly
      // 2^64 - 1.
      carry += std::uint64_t{a[i]} * b[j] + result[i + j];
      result[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    // Earlier rows reached only limb i + b.size() - 1, so this limb is still zero and a plain
    // assignment loses nothing.
    result[i + b.size()] = static_cast<std::uint32_t>(carry);
  }
  trim(result);
  return result;
}

// bits must not be negative; callers choose which side of a comparison or quotient to shift so
// that it never is. Each limb is spread over two result limbs, hence the spare one on top.
Natural shifted_left(const Natural& a, int bits) {
  if (a.empty()) return a;
  const auto limbs = static_cast<std::size_t>(bits / 32);
  const int rest = bits % 32;
  Natural result(a.size() + limbs + 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t moved = std::uint64_t{a[i]} << rest;
    result[i + limbs] |= static_cast<std::uint32_t>(moved);
    result[i + limbs + 1] |= static_cast<std::uint32_t>(moved >> 32);
  }
  trim(result);
  return result;
}

void shift_right_by_one(Natural& a) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] >>= 1;
    // Going upwards, a[i + 1] has not been shifted yet, so its lowest bit is still there to move
    // down.
    if (i + 1 < a.size()) a[i] |= a[i + 1] << 31;
  }
  trim(a);
}

// Must stay above model_powers: objects here are initialised in order of definition, and building
// that table uses this value.
const Natural one = natural_of(1);

Rounded multiplied(const Dyadic& a, const Dyadic& b) {
  return rounded_quotient(
      product(natural_of(a.significand), natural_of(b.significand)), one,
      a.exponent + b.exponent, a.negative != b.negative, extended_format);
}

// b must not be zero; the divisors used here are powers of ten.
Rounded divided(const Dyadic& a, const Dyadic& b) {
  return rounded_quotient(natural_of(a.significand), natural_of(b.significand),
                          a.exponent - b.exponent, a.negative != b.negative,
                          extended_format);
}

// Both non-negative.
Rounded added(const Dyadic& a, const Dyadic& b) {
  // Aligning to the lower exponent keeps both shifts non-negative and the sum exact, so only the
  // final conversion rounds.
  const std::int32_t low = std::min(a.exponent, b.exponent);
  return rounded_quotient(
      sum(shifted_left(natural_of(a.significand), a.exponent - low),
          shifted_left(natural_of(b.significand), b.exponent - low)),
      one, low, false, extended_format);
}

Dyadic dyadic_of_integer(std::uint64_t n) {
  return {false, n, 0};
}

// v compared with the whole number n.
int compare_with(const Dyadic& v, std::uint64_t n) {
  // The side with the larger power of two is shifted, so no bits are lost: for 5 * 2^-1 against
  // 10, it compares 5 with 20. The sign of v is ignored.
  if (v.exponent >= 0) {
    return compare(shifted_left(natural_of(v.significand), v.exponent),
                   natural_of(n));
  }
  return compare(natural_of(v.significand),
                 shifted_left(natural_of(n), -v.exponent));
}

// An exponent k splits into one multiple of each step: 1000 = 8 * 1 + 15 * 32 + 1 * 512. The
// largest k covered is 31 + 480 + 4608 = 5119.
struct Group {
  int step;
  int count;
};
constexpr std::array<Group, 3> groups = {{{1, 32}, {32, 16}, {512, 10}}};

// The model's own nearest powers of ten, one row for each group.
const std::array<std::vector<Dyadic>, 3> model_powers = [] {
  std::array<std::vector<Dyadic>, 3> rows;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (int i = 0; i < groups[g].count; ++i) {
      rows[g].push_back(nearest_extended_power_of_ten(i * groups[g].step));
    }
  }
  return rows;
}();

// v * 10^k (or v / 10^k) by one nearest extended power of each group.
Rounded scaled_by_power_of_ten(Dyadic v, std::int32_t k, bool dividing) {
  bool overflow = false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // k must lie in 0 to 5119. Each group used costs one rounding, from the smallest powers to the
    // largest, so another order could change the last bit.
    const int index = k / groups[g].step % groups[g].count;
    if (index == 0) continue;
    const Dyadic& factor = model_powers[g][static_cast<std::size_t>(index)];
    const Rounded step = dividing ? divided(v, factor) : multiplied(v, factor);
    v = step.value;
    overflow = overflow || step.overflow;
  }
  return {v, overflow};
}

// Division in C++ truncates towards zero, so an inexact negative quotient is lowered by one:
// -19728 / 65536 gives -1, not 0.
std::int32_t floor_divide(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return static_cast<std::int32_t>(q);
}

constexpr std::uint64_t ten_to_the_18 = 1000000000000000000ULL;

// v * 10^17 in extended, then rounded to a whole number, ties to even.
std::uint64_t model_scaled_integer(const Dyadic& v) {
  const Dyadic m =
      multiplied(v, dyadic_of_integer(100000000000000000ULL)).value;
  if (m.exponent >= 0) return m.significand << m.exponent;
  const int cut = -m.exponent;
  // A 64-bit significand shifted right by more than 64 is below one half and rounds to 0. At
  // exactly 64 the value can still reach one half, but shifting by 64 is undefined, so that case
  // is spelled out below.
  if (cut > 64) return 0;
  const std::uint64_t whole = cut == 64 ? 0 : m.significand >> cut;
  const std::uint64_t rest =
      cut == 64 ? m.significand : m.significand & ((1ULL << cut) - 1);
  const std::uint64_t half = 1ULL << (cut - 1);
  const bool up = rest > half || (rest == half && (whole & 1) != 0);
  return whole + (up ? 1 : 0);
}

// decimal_digits of an integer M, rounded as rounded_digits rounds, on a
// string of digits.
ModelDigits model_digits_of_integer(std::uint64_t m, std::int32_t count) {
  ModelDigits result{0, {}};
  // The scaled value may be as large as just under 16, so M can have a 19th digit, which is kept
  // apart in leading. M must stay below 2 * 10^18, or the padding to 18 digits fails.
  if (m >= ten_to_the_18) {
    result.leading = 1;
    m -= ten_to_the_18;
  }
  std::string digits = std::to_string(m);
  digits.insert(0, 18 - digits.size(), '0');
  if (count > 18) digits.append(static_cast<std::size_t>(count - 18), '0');
  if (count < 18) {
    // Only the first dropped digit decides, with 5 rounding up. A carry runs left through the
    // nines and may leave the digits: 996... cut to two digits becomes "00" with leading 1.
    if (digits[count] >= '5') {
      int place = count - 1;
      while (place >= 0 && digits[place] == '9') digits[place--] = '0';
      if (place >= 0) {
        ++digits[place];
      } else {
        ++result.leading;
      }
    }
    digits.resize(static_cast<std::size_t>(count));
  }
  result.digits = digits;
  return result;
}

std::string padded(const std::string& text, std::int32_t width) {
  if (static_cast<std::int64_t>(text.size()) >= width) return text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string model_scientific(ModelScaled scaled, bool negative,
                             std::int32_t width) {
  // The sign, point, E, exponent sign and four exponent digits take 8 places, so width 10 shows 2
  // digits and width 26 shows 18. The 64-bit subtraction keeps a very negative width from
  // overflowing.
  const auto n = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{width} - 8, 2, 18));
  const std::uint64_t m = model_scaled_integer(scaled.value);
  std::string shown;
  // The scaled value is 10 or more here: 12 gives M = 1.2 * 10^18, shown as 1.2 with the exponent
  // one higher.
  if (m >= ten_to_the_18) {
    shown = std::string("1").append(model_digits_of_integer(m, n - 1).digits);
    ++scaled.exponent;
  } else {
    const ModelDigits digits = model_digits_of_integer(m, n);
    // Rounding can also carry into a new digit: 9.96 at two digits becomes 1.0 with the exponent
    // one higher.
    if (digits.leading == 1) {
      shown = std::string("1").append(digits.digits, 0, n - 1);
      ++scaled.exponent;
    } else {
      shown = digits.digits;
    }
  }
  std::string magnitude = std::to_string(
      scaled.exponent < 0 ? -std::int64_t{scaled.exponent} : scaled.exponent);
  magnitude.insert(0, 4 - magnitude.size(), '0');
  const std::string text = std::string(negative ? "-" : " ") + shown[0] + "." +
                           shown.substr(1) + "E" +
                           (scaled.exponent < 0 ? "-" : "+") + magnitude;
  return padded(text, width);
}

}  // namespace

Natural natural_of(std::uint64_t n) {
  Natural result;
  for (; n != 0; n >>= 32) result.push_back(static_cast<std::uint32_t>(n));
  return result;
}

Natural power_of_ten(int n) {
  Natural result = one;
  const Natural ten = natural_of(10);
  for (int i = 0; i < n; ++i) result = product(result, ten);
  return result;
}

// Rounds numerator / denominator * 2^shift once, ties to even. The denominator must not be zero
// and the precision at most 64 bits. An overflowing value is returned as computed, with the flag
// set, not replaced by infinity.
Rounded rounded_quotient(const Natural& numerator, const Natural& denominator,
                         std::int32_t shift, bool negative,
                         const BinaryFormat& format) {
  if (numerator.empty()) return {{negative, 0, 0}, false};
  // p := floor(log2(numerator / denominator)) + shift.
  const int length = bit_length(numerator) - bit_length(denominator);
  // The difference of the bit lengths is the logarithm or one too many. For 1 / 10 it is 1 - 4 =
  // -3, but 1 * 2^3 is less than 10, so p is -4.
  const bool reaches =
      length >= 0 ? compare(numerator, shifted_left(denominator, length)) >= 0
                  : compare(shifted_left(numerator, -length), denominator) >= 0;
  const int p = (reaches ? length : length - 1) + shift;
  // unit is the exponent of the quotient's lowest bit. The lower limit makes tiny values keep
  // fewer bits, as subnormal numbers do.
  std::int32_t unit = std::max(p - (format.precision - 1), format.min_exponent);
  Natural remainder = numerator;
  Natural divisor = denominator;
  if (shift - unit >= 0) {
    remainder = shifted_left(remainder, shift - unit);
  } else {
    divisor = shifted_left(divisor, unit - shift);
  }
  // The quotient has at most 64 bits: long division, one bit at a time.
  std::uint64_t quotient = 0;
  Natural part = shifted_left(divisor, 63);
  for (int bit = 63; bit >= 0; --bit) {
    if (compare(remainder, part) >= 0) {
      subtract(remainder, part);
      quotient |= 1ULL << bit;
    }
    shift_right_by_one(part);
  }
  // What remains is below the divisor, so twice the remainder against the divisor tells whether
  // the lost part is under, at or over one half.
  const int half = compare(shifted_left(remainder, 1), divisor);
  const bool up = half > 0 || (half == 0 && (quotient & 1) != 0);
  const std::uint64_t largest = ~0ULL >> (64 - format.precision);
  // Rounding up a quotient of all ones would need one bit more than the precision, so it becomes
  // the next power of two with a higher unit.
  if (up && quotient == largest) {
    quotient = 1ULL << (format.precision - 1);
    ++unit;
  } else if (up) {
    ++quotient;
  }
  const bool overflow = bit_length(quotient) - 1 + unit >= format.max_exponent;
  return {{negative, quotient, unit}, overflow};
}

Dyadic nearest_extended_power_of_ten(int n) {
  return rounded_quotient(power_of_ten(n), one, 0, false, extended_format)
      .value;
}

Dyadic dyadic_of(Extended v) {
  const SoftExtended bits = bits_of_extended(v);
  Dyadic d;
  d.significand = bits.significand;
  const int sign_and_exponent = bits.sign_and_exponent;
  d.negative = (sign_and_exponent & 0x8000) != 0;
  const int biased = sign_and_exponent & 0x7FFF;
  // A biased exponent of 0 has the same scale as 1. The 63 makes the significand a whole number:
  // 1.0 is 2^63 * 2^-63.
  d.exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
  return d;
}

Extended extended_of(const Dyadic& d) {
  std::uint64_t significand = d.significand;
  std::int32_t exponent = d.exponent;
  // A value rounded to double has 53 bits, while the extended format stores its top bit
  // explicitly, so it is moved up: 1.0 goes from 2^52 * 2^-52 to 2^63 * 2^-63. At the lowest
  // exponent the shift stops and the value is stored as subnormal.
  while (significand != 0 && (significand >> 63) == 0 &&
         exponent > extended_format.min_exponent) {
    significand <<= 1;
    --exponent;
  }
  const bool normal = (significand >> 63) != 0;
  const int biased = normal ? exponent + 63 + 16383 : 0;
  return extended_of_bits(
      {significand,
       static_cast<std::uint16_t>(biased | (d.negative ? 0x8000 : 0))});
}

ModelScaled model_decimal_scale(const Dyadic& start) {
  Dyadic v = start;
  std::int32_t exponent = 0;
  // Zero can never be scaled up to 1, so without this return the loop would not end.
  if (v.significand == 0) return {0, v};
  for (;;) {
    const std::int64_t p = bit_length(v.significand) - 1 + v.exponent;
    // 19728 / 65536 is just under log10(2), so k estimates the decimal exponent from the binary
    // one. It is 0 for p from 0 to 3, so the result lies in 1 to just under 16, not 10: 1000 has p
    // = 9 and k = 2, and stays at 10 with exponent 2.
    const std::int32_t k = floor_divide(p * 19728, 65536);
    if (k == 0) return {exponent, v};
    v = scaled_by_power_of_ten(v, k < 0 ? -k : k, k > 0).value;
    exponent += k;
  }
}

ModelDigits model_decimal_digits(const Dyadic& v, std::int32_t count) {
  return model_digits_of_integer(model_scaled_integer(v), count);
}

std::string model_real_text(Extended value, std::int32_t width,
                            std::int32_t decimals) {
  width = std::min(width, 255);
  Dyadic v = dyadic_of(value);
  if ((bits_of_extended(value).sign_and_exponent & 0x7FFF) == 0x7FFF) {
    // With the exponent bits all set, a significand of exactly 2^63 is an infinity and any other
    // is a Nan.
    if (v.significand != 1ULL << 63) return padded("Nan", width);
    return padded(v.negative ? "-Inf" : "+Inf", width);
  }
  const bool negative = v.negative;
  v.negative = false;
  if (decimals < 0)
    return model_scientific(model_decimal_scale(v), negative, width);
  decimals = std::min(decimals, 216);
  ModelScaled scaled{0, v};
  // Values below 10 stay unscaled so that their leading zeros appear as digits: 0.05 with two
  // decimals gives "005" and then 0.05.
  if (compare_with(v, 10) >= 0) {
    scaled = model_decimal_scale(v);
    if (scaled.exponent > 35) return model_scientific(scaled, negative, width);
  }
  // 1234.5 with two decimals scales to 1.2345 and exponent 3, so 3 + 1 + 2 = 6 digits, "123450",
  // are split into 1234.50. A carry into leading adds one integer digit: 9.96 with one decimal
  // becomes 10.0.
  const ModelDigits digits =
      model_decimal_digits(scaled.value, scaled.exponent + 1 + decimals);
  const std::string shown = (digits.leading == 1 ? "1" : "") + digits.digits;
  const std::size_t integer_digits =
      shown.size() - static_cast<std::size_t>(decimals);
  std::string text = negative ? "-" : "";
  text += shown.substr(0, integer_digits);
  if (decimals > 0) text.append(".").append(shown, integer_digits);
  return padded(text, width);
}

// A lone sign is invalid, but no digit is required: an empty token or "." alone is valid.
ModelRead model_parse_real(std::string_view token) {
  ModelRead read;
  std::size_t at = 0;
  const auto next_is = [&](std::string_view choices) {
    return at < token.size() &&
           choices.find(token[at]) != std::string_view::npos;
  };
  bool negative = false;
  if (next_is("+-")) {
    negative = token[at++] == '-';
    if (at == token.size()) return read;
  }
  Dyadic m;
  std::int64_t fraction_digits = 0;
  bool after_point = false;
  for (; next_is("0123456789.") && !(after_point && token[at] == '.'); ++at) {
    if (token[at] == '.') {
      after_point = true;
      continue;
    }
    // Both the product and the sum are rounded to extended, so a long run of digits may collect
    // rounding errors. m stays non-negative, as added requires; the sign is set at the end.
    m = added(multiplied(m, dyadic_of_integer(10)).value,
              dyadic_of_integer(static_cast<std::uint64_t>(token[at] - '0')))
            .value;
    if (after_point) ++fraction_digits;
  }
  std::uint32_t exponent = 0;
  if (next_is("Ee")) {
    ++at;
    bool negative_exponent = false;
    if (next_is("+-")) negative_exponent = token[at++] == '-';
    if (!next_is("0123456789")) return read;
    for (; next_is("0123456789"); ++at) {
      // The exponent wraps modulo 2^32 and is then read as signed, so 1E4294967297 means 1E1.
      exponent = exponent * 10u + static_cast<std::uint32_t>(token[at] - '0');
    }
    if (negative_exponent) exponent = ~exponent + 1u;
  }
  if (at != token.size()) return read;
  read.valid = true;
  const std::int64_t q =
      std::int64_t{static_cast<std::int32_t>(exponent)} - fraction_digits;
  // The limits match the 5119 that the power groups can reach. The digits are not looked at, so
  // even 0E5120 is infinite.
  if (q >= 5120) {
    read.infinite = true;
  } else if (q > -5120) {
    const Rounded scaled = scaled_by_power_of_ten(
        m, static_cast<std::int32_t>(q < 0 ? -q : q), q < 0);
    m = scaled.value;
    read.overflow = scaled.overflow;
  } else {
    m = Dyadic{};
  }
  read.value = m;
  read.value.negative = negative;
  return read;
}

std::string model_driver_line(std::string_view token, std::int32_t width,
                              std::int32_t decimals) {
  // Three ways out for large input: 1E5000 overflows while scaling in extended, 1E400 only when
  // rounded to double below, and 1E5120 is infinite and prints as +Inf.
  const ModelRead read = model_parse_real(token);
  if (!read.valid) return "INVALID";
  if (read.overflow) return "OVERFLOW";
  if (read.infinite) {
    const Extended infinity =
        extended_of_double(std::numeric_limits<double>::infinity());
    return model_real_text(
        read.value.negative ? extended_negated(infinity) : infinity, width,
        decimals);
  }
  const Rounded stored =
      rounded_quotient(natural_of(read.value.significand), one,
                       read.value.exponent, read.value.negative, double_format);
  if (stored.overflow) return "OVERFLOW";
  return model_real_text(extended_of(stored.value), width, decimals);
}
