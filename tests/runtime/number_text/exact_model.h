// An exact model of the real-number text, for the tests: the same rules
// worked in big-integer arithmetic, with every rounding of the x87 unit done
// explicitly on exact rational values. It shares no code with the runtime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extended.h"

// A natural number as 32-bit limbs, least significant first; no leading zero
// limbs, so zero is empty.
using Natural = std::vector<std::uint32_t>;

Natural natural_of(std::uint64_t n);
Natural power_of_ten(int n);

// significand * 2^exponent, with a sign; zero when the significand is 0.
struct Dyadic {
  bool negative = false;
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

// The place of the last bit kept and the values that no longer fit.
struct BinaryFormat {
  int precision;     // significand bits
  int min_exponent;  // the exponent of the lowest denormal bit
  int max_exponent;  // values of 2^max_exponent and more overflow
};

inline constexpr BinaryFormat extended_format{64, -16445, 16384};
inline constexpr BinaryFormat double_format{53, -1074, 1024};

struct Rounded {
  Dyadic value;
  bool overflow = false;
};

// numerator / denominator * 2^shift, rounded to nearest, ties to even.
Rounded rounded_quotient(const Natural& numerator, const Natural& denominator,
                         std::int32_t shift, bool negative,
                         const BinaryFormat& format);

Dyadic nearest_extended_power_of_ten(int n);

// A finite, non-negative extended value as the model holds it, and back.
Dyadic dyadic_of(runtime::Extended v);
runtime::Extended extended_of(const Dyadic& d);

struct ModelScaled {
  std::int32_t exponent;
  Dyadic value;
};
ModelScaled model_decimal_scale(const Dyadic& v);

struct ModelDigits {
  int leading;
  std::string digits;
};
ModelDigits model_decimal_digits(const Dyadic& v, std::int32_t count);

// Any extended value, NaNs and infinities included.
std::string model_real_text(runtime::Extended value, std::int32_t width,
                            std::int32_t decimals);

struct ModelRead {
  bool valid = false;
  bool overflow = false;
  bool infinite = false;
  Dyadic value;
};
ModelRead model_parse_real(std::string_view token);

// The line the driver writes for a token, width and decimals: the value read,
// stored as a double and written; OVERFLOW or INVALID.
std::string model_driver_line(std::string_view token, std::int32_t width,
                              std::int32_t decimals);
