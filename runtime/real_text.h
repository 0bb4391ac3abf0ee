// Real numbers as text: reading a real token and writing a value with a width
// and a number of decimals, in the 80-bit extended format. The conversions
// are pure; read_real and write_real put them on the text channels.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "short_string.h"
#include "text_channel.h"

static_assert(sizeof(long double) >= 10 &&
                  std::numeric_limits<long double>::digits == 64,
              "the real-number text needs the 80-bit extended format");

using Extended = long double;

// The value of a real token, or nothing when the token does not convert. A
// value beyond the extended range is a floating-point overflow fault.
std::optional<Extended> parse_real(std::string_view token);

// The text of a value in a field of the width: fixed notation with the
// decimals, or scientific notation for negative decimals and large values.
ShortString<255> real_text(Extended value, std::int32_t width,
                           std::int32_t decimals);

struct ScaledValue {
  std::int32_t exponent;
  Extended value;  // 1 <= value < 16, or 0
};

// v scaled by powers of ten into 1 <= v < 16, with the exponent taken out.
ScaledValue decimal_scale(Extended v);

struct DecimalDigits {
  int leading;  // 0 or 1: ten times the place of the first digit
  ShortString<255> digits;
};

// The leading digit and the first count digits of 0 <= v < 16, rounded at
// the last of them.
DecimalDigits decimal_digits(Extended v, std::int32_t count);

// A real token of at most 64 bytes; code 106 when it does not convert.
Extended read_real(TextChannel& channel);
void write_real(TextChannel& channel, Extended value, std::int32_t width,
                std::int32_t decimals);

// Stores a read value into a 64-bit double; a finite value beyond its range
// is a floating-point overflow fault (run-time error 205).
double store_double(Extended value);
