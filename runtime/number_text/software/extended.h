// The extended format in software (soft_extended.h), for CPUs without the
// x87 unit. An overflow faults at once, with the caller of the operation as
// its location.
#pragma once

#include <cstdint>

#include "soft_extended.h"

namespace runtime {

using Extended = SoftExtended;

inline SoftExtended bits_of_extended(Extended v) {
  return v;
}
inline Extended extended_of_bits(SoftExtended bits) {
  return bits;
}

constexpr Extended extended_of_constant(std::uint64_t significand,
                                        std::int32_t exponent) {
  return soft_of_constant(significand, exponent);
}

inline Extended extended_of_integer(std::uint64_t n) {
  return soft_of_integer(n);
}
inline Extended extended_of_double(double d) {
  return soft_of_double(d);
}
inline double double_of_extended(Extended v) {
  return soft_to_double(v);
}

inline Extended extended_product(Extended a, Extended b) {
  return soft_product_or_fault(a, b);
}
inline Extended extended_quotient(Extended a, Extended b) {
  return soft_quotient_or_fault(a, b);
}
inline Extended extended_sum(Extended a, Extended b) {
  return soft_sum_or_fault(a, b);
}

// Nothing is ever pending: every fault has been reported.
inline void extended_settle(Extended) {}

inline std::int64_t extended_rounded_integer(Extended v) {
  return soft_rounded_integer(v);
}

inline bool extended_less(Extended a, Extended b) {
  return soft_less(a, b);
}
inline Extended extended_negated(Extended v) {
  return soft_negated(v);
}

}  // namespace runtime
