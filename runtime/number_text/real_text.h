// Real numbers as text: reading a real token and writing a value with a width
// and a number of decimals, in the 80-bit extended format. The conversions
// are pure: the text channels' read_real and write_real put them on a
// channel, and the program frame's store_double keeps a value in a double.
//
// Every step is an operation of the x87 unit under the program's setting
// (rounding to nearest, 64-bit significand), rounded where it happens. No
// operation faults on an ordinary value; only a read beyond the extended
// range overflows, and that fault is the run-time error it reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The build chooses the extended format's back end: the x87 unit, or the
// format in software on CPUs without it. Both give the same bits.
#include "extended.h"
#include "short_string.h"

namespace runtime {

// The value of a real token, or nothing when the token does not convert. A
// value beyond the extended range is a floating-point overflow fault,
// reported before this returns.
std::optional<Extended> parse_real(std::string_view token);

// The text of a value in a field of the width: fixed notation with the
// decimals, or scientific notation for negative decimals and large values.
ShortString<short_string_limit> real_text(Extended value, std::int32_t width,
                                          std::int32_t decimals);

struct ScaledValue {
  std::int32_t exponent;
  Extended value;  // 1 <= value < 16, or 0
};

// v >= 0 scaled by powers of ten into 1 <= v < 16, with the exponent taken
// out.
ScaledValue decimal_scale(Extended v);

struct DecimalDigits {
  int leading;  // 0 or 1: ten times the place of the first digit
  ShortString<short_string_limit> digits;
};

// The leading digit and the first count digits (at most 255) of
// 0 <= v < 16, rounded at the last of them.
DecimalDigits decimal_digits(Extended v, std::int32_t count);

// Whether a value is finite but rounds beyond a 64-bit double's range.
bool double_overflows(Extended value);

}  // namespace runtime
