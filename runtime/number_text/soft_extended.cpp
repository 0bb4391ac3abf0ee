// The extended format in software. Each operation forms its exact result, or
// a 128-bit significand whose lowest bit stands for any bits below it, and
// rounds once: the 62 bits below the round bit keep that lowest bit clear of
// it, so the rounding is the one of the exact result.
#include "soft_extended.h"

#include <bit>
#include <limits>
#include <utility>

#include "platform.h"

namespace runtime {

namespace {

using Wide = unsigned __int128;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
constexpr std::uint16_t sign_bit = 0x8000;
// The unit of a denormal's lowest bit, 2^-16445, and of a double's, 2^-1074.
constexpr std::int32_t lowest_unit = 1 - soft_exponent_bias - 63;
constexpr std::int32_t double_lowest_unit = -1074;
constexpr int double_bias = 1023;
constexpr std::uint64_t double_fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr int double_special_exponent = 0x7FF;
constexpr SoftExtended default_nan = {top_bit | quiet_bit, 0xFFFF};

bool is_negative(SoftExtended v) {
  return (v.sign_and_exponent & sign_bit) != 0;
}
int biased_exponent(SoftExtended v) {
  return v.sign_and_exponent & soft_special_exponent;
}
bool is_special(SoftExtended v) {
  return biased_exponent(v) == soft_special_exponent;
}
bool is_nan(SoftExtended v) {
  return is_special(v) && v.significand != top_bit;
}
bool is_zero(SoftExtended v) {
  return biased_exponent(v) == 0 && v.significand == 0;
}
std::uint16_t sign_of(bool negative) {
  return negative ? sign_bit : 0;
}
SoftExtended signed_zero(bool negative) {
  return {0, sign_of(negative)};
}
SoftExtended signed_infinity(bool negative) {
  return {top_bit, static_cast<std::uint16_t>(sign_of(negative) |
                                              soft_special_exponent)};
}

// The NaN an operation on a NaN gives: the one operand with the larger
// significand, the positive one of two with the same, made quiet.
SoftExtended nan_result(SoftExtended a, SoftExtended b) {
  SoftExtended nan = a;
  if (!is_nan(a) || (is_nan(b) && b.significand > a.significand)) nan = b;
  if (is_nan(b) && b.significand == a.significand && !is_negative(b)) nan = b;
  nan.significand |= quiet_bit;
  return nan;
}

// A finite non-zero value as significand * 2^unit, the significand's top
// bit set.
struct Unpacked {
  bool negative;
  std::int32_t unit;
  std::uint64_t significand;
};

Unpacked unpacked(SoftExtended v) {
  const int biased = biased_exponent(v);
  const int shift = std::countl_zero(v.significand);
  return {is_negative(v),
          (biased == 0 ? 1 : biased) - soft_exponent_bias - 63 - shift,
          v.significand << shift};
}

int leading_zeros(Wide w) {
  const auto high = static_cast<std::uint64_t>(w >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(w));
}

struct Rounding {
  Wide significand;  // below 2^precision
  std::int32_t unit;
};

// significand * 2^unit (the significand's top bit set) rounded to nearest,
// ties to even, to precision bits, none below 2^lowest.
Rounding rounded(Wide significand, std::int32_t unit, int precision,
                 std::int32_t lowest) {
  int shift = 128 - precision;
  if (unit + shift < lowest) shift = lowest - unit;
  Wide kept = 0;
  bool half = false;
  bool rest = true;
  if (shift == 128) {
    half = (significand >> 127) != 0;
    rest = (significand << 1) != 0;
  } else if (shift < 128) {
    kept = significand >> shift;
    half = ((significand >> (shift - 1)) & 1) != 0;
    rest = (significand & ((Wide{1} << (shift - 1)) - 1)) != 0;
  }
  if (half && (rest || (kept & 1) != 0)) ++kept;
  unit += shift;
  if ((kept >> precision) != 0) {
    kept >>= 1;
    ++unit;
  }
  return {kept, unit};
}

// significand * 2^unit, non-zero, as the nearest extended value.
SoftResult packed(bool negative, Wide significand, std::int32_t unit) {
  // The precondition, where the analyzer and the sanitizer see it; free.
  if (significand == 0) __builtin_unreachable();
  const int shift = leading_zeros(significand);
  const Rounding r =
      rounded(significand << shift, unit - shift, 64, lowest_unit);
  const auto kept = static_cast<std::uint64_t>(r.significand);
  const std::uint16_t sign = sign_of(negative);
  // A denormal or zero: its unit is the lowest, its biased exponent 0.
  if ((kept & top_bit) == 0) return {{kept, sign}, false};
  const std::int32_t biased = r.unit + 63 + soft_exponent_bias;
  if (biased >= soft_special_exponent) return {signed_infinity(negative), true};
  return {{kept, static_cast<std::uint16_t>(sign | biased)}, false};
}

SoftExtended exact(std::uint64_t significand, std::int32_t unit,
                   bool negative) {
  return packed(negative, significand, unit).value;
}

bool magnitude_below(const Unpacked& a, const Unpacked& b) {
  return a.unit < b.unit || (a.unit == b.unit && a.significand < b.significand);
}

CodeAddress caller(void* return_address) {
  return reinterpret_cast<CodeAddress>(
      __builtin_extract_return_addr(return_address));
}

SoftExtended value_or_fault(const SoftResult& result, CodeAddress at) {
  if (result.overflow) platform_raise_fault(Fault::float_overflow, at);
  return result.value;
}

}  // namespace

SoftResult soft_multiply(SoftExtended a, SoftExtended b) {
  const bool negative = is_negative(a) != is_negative(b);
  if (is_nan(a) || is_nan(b)) return {nan_result(a, b), false};
  if (is_special(a) || is_special(b)) {
    if (is_zero(a) || is_zero(b)) return {default_nan, false};
    return {signed_infinity(negative), false};
  }
  if (is_zero(a) || is_zero(b)) return {signed_zero(negative), false};
  const Unpacked x = unpacked(a);
  const Unpacked y = unpacked(b);
  return packed(negative, Wide{x.significand} * y.significand, x.unit + y.unit);
}

SoftResult soft_divide(SoftExtended a, SoftExtended b) {
  const bool negative = is_negative(a) != is_negative(b);
  if (is_nan(a) || is_nan(b)) return {nan_result(a, b), false};
  if (is_special(a)) {
    return {is_special(b) ? default_nan : signed_infinity(negative), false};
  }
  if (is_special(b)) return {signed_zero(negative), false};
  if (is_zero(b)) {
    return {is_zero(a) ? default_nan : signed_infinity(negative), false};
  }
  if (is_zero(a)) return {signed_zero(negative), false};
  const Unpacked x = unpacked(a);
  const Unpacked y = unpacked(b);
  // The first 64 quotient bits, their top bit set.
  const int first_shift = x.significand >= y.significand ? 63 : 64;
  const Wide numerator = Wide{x.significand} << first_shift;
  const Wide high = numerator / y.significand;
  const Wide remainder = numerator % y.significand;
  const std::int32_t unit = x.unit - y.unit - first_shift;
  // A normal result rounds at the last of them: the remainder gives the
  // bit after it and whether anything follows. A denormal one needs 64 more
  // bits, and a bit for what remains after them.
  Wide below;
  if (unit + 63 + soft_exponent_bias >= 1) {
    const Wide twice = remainder << 1;
    below = (twice >= y.significand ? Wide{top_bit} : 0) |
            (twice != y.significand && remainder != 0 ? 1 : 0);
  } else {
    below = (remainder << 64) / y.significand |
            ((remainder << 64) % y.significand != 0 ? 1 : 0);
  }
  return packed(negative, high << 64 | below, unit - 64);
}

SoftResult soft_add(SoftExtended a, SoftExtended b) {
  if (is_nan(a) || is_nan(b)) return {nan_result(a, b), false};
  if (is_special(a) && is_special(b) && is_negative(a) != is_negative(b)) {
    return {default_nan, false};
  }
  if (is_special(a)) return {a, false};
  if (is_special(b)) return {b, false};
  if (is_zero(a) && is_zero(b)) {
    return {signed_zero(is_negative(a) && is_negative(b)), false};
  }
  if (is_zero(a)) return {b, false};
  if (is_zero(b)) return {a, false};
  Unpacked x = unpacked(a);
  Unpacked y = unpacked(b);
  if (magnitude_below(x, y)) std::swap(x, y);
  // Both at bit 126, so that a carry fits; bits of the smaller shifted out
  // leave their trace in its lowest bit.
  const Wide larger = Wide{x.significand} << 63;
  Wide smaller = Wide{y.significand} << 63;
  const std::int32_t distance = x.unit - y.unit;
  if (distance >= 127) {
    smaller = 1;
  } else if (distance > 0) {
    const bool lost = (smaller & ((Wide{1} << distance) - 1)) != 0;
    smaller = smaller >> distance | (lost ? 1 : 0);
  }
  const Wide sum =
      x.negative == y.negative ? larger + smaller : larger - smaller;
  if (sum == 0) return {signed_zero(false), false};
  return packed(x.negative, sum, x.unit - 63);
}

SoftExtended soft_product_or_fault(SoftExtended a, SoftExtended b) {
  return value_or_fault(soft_multiply(a, b),
                        caller(__builtin_return_address(0)));
}

SoftExtended soft_quotient_or_fault(SoftExtended a, SoftExtended b) {
  return value_or_fault(soft_divide(a, b), caller(__builtin_return_address(0)));
}

SoftExtended soft_sum_or_fault(SoftExtended a, SoftExtended b) {
  return value_or_fault(soft_add(a, b), caller(__builtin_return_address(0)));
}

SoftExtended soft_of_integer(std::uint64_t n) {
  if (n == 0) return {};
  return exact(n, 0, false);
}

SoftExtended soft_of_double(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>(bits >> 52) & double_special_exponent;
  const std::uint64_t fraction = bits & double_fraction_mask;
  if (biased == double_special_exponent) {
    if (fraction == 0) return signed_infinity(negative);
    return {
        top_bit | quiet_bit | fraction << 11,
        static_cast<std::uint16_t>(sign_of(negative) | soft_special_exponent)};
  }
  if (biased == 0) {
    if (fraction == 0) return signed_zero(negative);
    return exact(fraction, double_lowest_unit, negative);
  }
  return exact(fraction | (double_fraction_mask + 1), biased - double_bias - 52,
               negative);
}

double soft_to_double(SoftExtended v) {
  const std::uint64_t sign = is_negative(v) ? top_bit : 0;
  if (is_special(v)) {
    const std::uint64_t fraction = (v.significand & ~top_bit) >> 11;
    return std::bit_cast<double>(
        sign | std::uint64_t{double_special_exponent} << 52 | fraction);
  }
  if (is_zero(v)) return std::bit_cast<double>(sign);
  const Unpacked x = unpacked(v);
  const Rounding r =
      rounded(Wide{x.significand} << 64, x.unit - 64, 53, double_lowest_unit);
  const auto kept = static_cast<std::uint64_t>(r.significand);
  if ((kept >> 52) == 0) return std::bit_cast<double>(sign | kept);
  const std::int32_t biased = r.unit + 52 + double_bias;
  if (biased >= double_special_exponent) {
    return std::bit_cast<double>(sign | std::uint64_t{double_special_exponent}
                                            << 52);
  }
  return std::bit_cast<double>(sign | std::uint64_t(biased) << 52 |
                               (kept & double_fraction_mask));
}

std::int64_t soft_rounded_integer(SoftExtended v) {
  constexpr std::int64_t indefinite = std::numeric_limits<std::int64_t>::min();
  if (is_special(v)) return indefinite;
  if (is_zero(v)) return 0;
  const Unpacked x = unpacked(v);
  // 2^63 and more does not fit, whatever its rounding.
  if (x.unit >= 0) return indefinite;
  const Rounding r = rounded(Wide{x.significand} << 64, x.unit - 64, 64, 0);
  const auto kept = static_cast<std::uint64_t>(r.significand);
  if (kept >= top_bit) return indefinite;
  const auto magnitude = static_cast<std::int64_t>(kept);
  return x.negative ? -magnitude : magnitude;
}

bool soft_less(SoftExtended a, SoftExtended b) {
  if (is_nan(a) || is_nan(b)) return false;
  if (is_zero(a) && is_zero(b)) return false;
  if (is_negative(a) != is_negative(b)) return is_negative(a);
  const auto key = [](SoftExtended v) {
    return Wide{static_cast<std::uint64_t>(biased_exponent(v))} << 64 |
           v.significand;
  };
  return is_negative(a) ? key(b) < key(a) : key(a) < key(b);
}

}  // namespace runtime
