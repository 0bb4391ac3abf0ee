// The 80-bit extended format in software, for CPUs without the x87 unit:
// sign, 15-bit biased exponent and a 64-bit significand with its explicit
// leading bit, held as the unit holds them in memory. Every operation rounds
// its exact result once, to nearest with ties to even at 64 bits, with
// denormals and zeros as the unit gives them under the programs' setting
// (denormal operands and underflow masked).
//
// The operations below give their result with the overflow the unit would
// flag; an overflowing result is the infinity of its sign, as under a masked
// overflow. The *_or_fault forms deliver the floating-point overflow fault
// instead, as the unit does under the programs' setting.
//
// Operands are finite values, infinities and the quiet NaNs these give. A NaN
// operand gives itself, of two NaNs the one of the larger significand or, of
// the same, the positive one; 0 * inf, inf / inf, 0 / 0 and inf - inf give
// the unit's default NaN.
#pragma once

#include <cstdint>

namespace runtime {

struct SoftExtended {
  std::uint64_t significand;        // with its explicit leading bit
  std::uint16_t sign_and_exponent;  // the sign in the top bit
};

struct SoftResult {
  SoftExtended value;
  bool overflow;
};

inline constexpr int soft_exponent_bias = 16383;
inline constexpr std::uint16_t soft_special_exponent = 0x7FFF;

// significand * 2^exponent, for a significand with its top bit set whose
// value lies in the normal range.
constexpr SoftExtended soft_of_constant(std::uint64_t significand,
                                        std::int32_t exponent) {
  return {significand,
          static_cast<std::uint16_t>(exponent + 63 + soft_exponent_bias)};
}

SoftResult soft_multiply(SoftExtended a, SoftExtended b);
SoftResult soft_divide(SoftExtended a, SoftExtended b);
SoftResult soft_add(SoftExtended a, SoftExtended b);

SoftExtended soft_product_or_fault(SoftExtended a, SoftExtended b);
SoftExtended soft_quotient_or_fault(SoftExtended a, SoftExtended b);
SoftExtended soft_sum_or_fault(SoftExtended a, SoftExtended b);

// Exact: every 64-bit integer and every double has an extended value.
SoftExtended soft_of_integer(std::uint64_t n);
SoftExtended soft_of_double(double d);

// Rounded to nearest, ties to even, into the double's denormals; beyond the
// double's range it is the infinity of its sign.
double soft_to_double(SoftExtended v);

// Rounded to nearest, ties to even; a value beyond the 64-bit range, an
// infinity or a NaN gives the integer indefinite, -2^63, as the unit's store.
std::int64_t soft_rounded_integer(SoftExtended v);

// a < b as the unit compares: -0 equals +0, and a NaN is below nothing.
bool soft_less(SoftExtended a, SoftExtended b);

constexpr SoftExtended soft_negated(SoftExtended v) {
  return {v.significand,
          static_cast<std::uint16_t>(v.sign_and_exponent ^ 0x8000)};
}

}  // namespace runtime
