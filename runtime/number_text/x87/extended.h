// The extended format on the x87 unit: long double, under the programs'
// setting. An overflow faults at the unit's next instruction, which
// extended_settle makes happen where the value is looked at.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "soft_extended.h"
#include "x87_unit.h"

namespace runtime {

static_assert(sizeof(long double) >= 10 &&
                  std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the x87 back end needs the 80-bit extended format");

using Extended = long double;

// The ten bytes of the value as the unit stores them.
inline SoftExtended bits_of_extended(Extended v) {
  SoftExtended bits;
  std::memcpy(&bits.significand, &v, 8);
  std::memcpy(&bits.sign_and_exponent, reinterpret_cast<char*>(&v) + 8, 2);
  return bits;
}

inline Extended extended_of_bits(SoftExtended bits) {
  Extended v = 0;
  std::memcpy(&v, &bits.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &bits.sign_and_exponent, 2);
  return v;
}

// significand * 2^exponent, exact.
constexpr Extended extended_of_constant(std::uint64_t significand,
                                        std::int32_t exponent) {
  constexpr Extended two_to_the_32 = 4294967296.0L;
  Extended v = significand;
  for (; exponent >= 32; exponent -= 32) v *= two_to_the_32;
  for (; exponent <= -32; exponent += 32) v /= two_to_the_32;
  for (; exponent > 0; --exponent) v *= 2;
  for (; exponent < 0; ++exponent) v /= 2;
  return v;
}

constexpr Extended extended_of_integer(std::uint64_t n) {
  return static_cast<Extended>(n);
}
inline Extended extended_of_double(double d) {
  return d;
}
inline double double_of_extended(Extended v) {
  return static_cast<double>(v);
}

inline Extended extended_product(Extended a, Extended b) {
  return a * b;
}
inline Extended extended_quotient(Extended a, Extended b) {
  return a / b;
}
inline Extended extended_sum(Extended a, Extended b) {
  return a + b;
}

// Makes the unit report here a fault still pending from computing v.
inline void extended_settle(Extended v) {
  asm volatile("fwait" : : "t"(v));
}

// Stored by the unit, rounded by its setting: to nearest, ties to even.
inline std::int64_t extended_rounded_integer(Extended v) {
  return x87_rounded_integer(v);
}

inline bool extended_less(Extended a, Extended b) {
  return a < b;
}
inline Extended extended_negated(Extended v) {
  return -v;
}

}  // namespace runtime
