// The real-number text against the exact model, on many values: the powers
// of ten bit for bit, the scaling, the digit string, the text over widths and
// decimals, and the value of tokens.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>
#include <string>

#include "exact_model.h"
#include "platform.h"
#include "powers_of_ten.h"
#include "program_frame.h"
#include "real_text.h"

using namespace runtime;

namespace {

// The programs' floating-point setting, and the random choices of a test.
struct ExactModel : testing::Test {
  // The conversions under test run on the floating-point unit's current setting, so it is loaded
  // before a test body makes its first value.
  void SetUp() override {
    platform_load_floating_point_setting(floating_point_control_word);
  }
  // Back to the setting of a unit just reset: every fault masked.
  void TearDown() override { platform_load_floating_point_setting(0x037F); }
  // The seed is fixed and gtest builds a new fixture for each test, so a test draws the same
  // values whether it runs alone or after others.
  std::mt19937_64 random{20261220};

  // Gives 0 to n - 1; n must not be zero, as it is the divisor.
  std::uint64_t below(std::uint64_t n) { return random() % n; }
};

// Comparing the stored fields tells +0 from -0 and lets a NaN equal itself, which a floating-point
// comparison would not.
bool same_bits(Extended a, Extended b) {
  const SoftExtended x = bits_of_extended(a);
  const SoftExtended y = bits_of_extended(b);
  return x.significand == y.significand &&
         x.sign_and_exponent == y.sign_and_exponent;
}

// For failure messages: the value is the printed integer times two to the number after "p", so no
// decimal conversion under test takes part.
std::string bits_text(Extended v) {
  const Dyadic d = dyadic_of(v);
  return std::string(d.negative ? "-" : "") + std::to_string(d.significand) +
         "p" + std::to_string(d.exponent);
}

// The sign is bit 15 and the exponent field the 15 bits below it. The significand carries its
// leading bit explicitly, so callers must set it for a normal value.
Extended extended_from_bits(std::uint16_t sign_and_exponent,
                            std::uint64_t significand) {
  return extended_of_bits({significand, sign_and_exponent});
}

TEST_F(ExactModel, PowersOfTenAreTheNearestExtendedValues) {
  // Entry i of a table holds 10^(i * step).
  struct Table {
    const PowerOfTen* powers;
    int count;
    int step;
  };
  // The tables reach 10^31, 10^480 and 10^4608. One entry from each covers any exponent from 0 to
  // 5119: 1000 is 8 + 480 + 512.
  const Table tables[] = {{powers_of_ten_small.data(), 32, 1},
                          {powers_of_ten_medium.data(), 16, 32},
                          {powers_of_ten_large.data(), 10, 512}};
  for (const auto& table : tables) {
    for (int i = 0; i < table.count; ++i) {
      const int n = i * table.step;
      const Dyadic nearest = nearest_extended_power_of_ten(n);
      EXPECT_EQ(table.powers[i].significand, nearest.significand) << "10^" << n;
      EXPECT_EQ(table.powers[i].exponent, nearest.exponent) << "10^" << n;
    }
  }
}

// The model's rounding itself, on quotients whose nearest value is known.
TEST_F(ExactModel, RoundsQuotientsToNearestWithTiesToEven) {
  const auto rounded = [](std::uint64_t numerator, std::uint64_t denominator,
                          std::int32_t shift, const BinaryFormat& format) {
    return rounded_quotient(natural_of(numerator), natural_of(denominator),
                            shift, false, format);
  };
  const std::uint64_t top = 1ULL << 63;
  EXPECT_EQ(rounded(1, 1, 0, extended_format).value.significand, top);
  // 2^53 + 1 and 2^53 + 3 lie halfway between doubles: ties go to even.
  const std::uint64_t two_to_the_53 = 1ULL << 53;
  // Doubles here are 2 apart. Halved, 2^53 + 1 is 2^52 + 0.5, and the even neighbour is 2^52, with
  // exponent 1 making up for the halving.
  const Rounded even_below = rounded(two_to_the_53 + 1, 1, 0, double_format);
  EXPECT_EQ(even_below.value.significand, two_to_the_53 / 2);
  EXPECT_EQ(even_below.value.exponent, 1);
  // Halved, this is 2^52 + 1.5, between 2^52 + 1 and 2^52 + 2, so the even choice now goes up.
  // Rounding ties always down would pass the case above and fail here.
  const Rounded even_above = rounded(two_to_the_53 + 3, 1, 0, double_format);
  EXPECT_EQ(even_above.value.significand, two_to_the_53 / 2 + 2);
  // The bits of 1/3 repeat as 10; what follows the 64th bit is two thirds of a unit, so the last
  // hexadecimal digit goes from A up to B.
  EXPECT_EQ(rounded(1, 3, 0, extended_format).value.significand,
            0xAAAAAAAAAAAAAAABULL);
  // max_exponent is exclusive: 2^1024 overflows and 2^1023 still fits.
  EXPECT_TRUE(rounded(1, 1, 1024, double_format).overflow);
  EXPECT_FALSE(rounded(1, 1, 1023, double_format).overflow);
  // The significand 3 would fit in 64 bits, but the lowest exponent allowed, -16445, cuts off its
  // two low bits, and the rounding must happen there.
  const Rounded denormal = rounded(3, 1, -16447, extended_format);
  EXPECT_EQ(denormal.value.significand, 1u);  // 0.75 of the lowest bit
  EXPECT_EQ(denormal.value.exponent, -16445);
}

// Values of the kinds a program meets and the kinds that stress the
// conversions.
// Each random choice is a statement of its own, so every build makes the
// same ones.
Extended some_value(ExactModel& test, int kind) {
  // Kinds 2 to 4 are built from bits; the others pass through parse_real and store_double, so
  // their tokens must be valid and within the double range.
  switch (kind) {
    case 0: {  // a distance or a price with two or three decimals
      std::string token = std::to_string(test.below(10000000));
      token.append("e-").append(std::to_string(2 + test.below(2)));
      return extended_of_double(store_double(*parse_real(token)));
    }
    case 1: {  // halfway between two hundredths, as a double
      // The appended 5 is the thousandths digit: 12345 gives 123455e-3, or 123.455. Few such
      // values are exact in binary (0.125 is), so most land just beside the tie.
      const std::string token = std::to_string(test.below(100000)) + "5e-3";
      return extended_of_double(store_double(*parse_real(token)));
    }
    case 2: {  // any finite double
      std::uint64_t bits = test.random();
      // An exponent field of all ones means infinity or NaN. Clearing its top bit leaves 0x3FF, a
      // finite value of magnitude 1 or more and below 2.
      if ((bits >> 52 & 0x7FF) == 0x7FF) bits &= ~(1ULL << 62);
      return extended_of_double(std::bit_cast<double>(bits));
    }
    case 3: {  // any normal extended value
      const auto sign = static_cast<std::uint16_t>(test.random() & 0x8000);
      // Fields 1 to 0x7FFE: 0 is kept for denormals and 0x7FFF for infinities and NaNs.
      const auto exponent = static_cast<std::uint16_t>(1 + test.below(0x7FFE));
      return extended_from_bits(sign | exponent, test.random() | 1ULL << 63);
    }
    case 4: {  // an extended denormal
      const auto sign = static_cast<std::uint16_t>(test.random() & 0x8000);
      // The first shift clears the leading bit, as a denormal requires; the second, by 0 to 62
      // places, spreads the values down to the lowest bits.
      const std::uint64_t significand = test.random() >> 1;
      return extended_from_bits(sign, significand >> test.below(63));
    }
    case 5: {  // a power of ten as a double
      // Exponents run from -323 to 308, so the power neither vanishes nor overflows as a double.
      // The cast comes before the subtraction because unsigned arithmetic would wrap.
      const std::string token =
          "1e" + std::to_string(static_cast<int>(test.below(632)) - 323);
      return extended_of_double(store_double(*parse_real(token)));
    }
    default: {  // a whole number of up to 21 digits
      // Up to 12 digits, then up to 9 more without zero padding, so the length varies.
      std::string token = std::to_string(test.random() % 1000000000000ULL);
      token.append(std::to_string(test.below(1000000000)));
      return extended_of_double(store_double(*parse_real(token)));
    }
  }
}

std::int32_t some_width(ExactModel& test) {
  constexpr std::int32_t unusual[] = {-7,  255,        256,
                                      400, 2147483647, -2147483647 - 1};
  if (test.below(8) == 0) return unusual[test.below(6)];
  return static_cast<std::int32_t>(test.below(31));
}

std::int32_t some_decimals(ExactModel& test) {
  constexpr std::int32_t unusual[] = {216, 217, 250, 2147483647,
                                      -2147483647 - 1};
  if (test.below(10) == 0) return unusual[test.below(5)];
  // Gives -4 to 19; negative counts ask for the exponent form.
  return static_cast<std::int32_t>(test.below(24)) - 4;
}

TEST_F(ExactModel, TextAgreesOverWidthsAndDecimals) {
  int checked = 0;
  for (int kind = 0; kind < 7; ++kind) {
    for (int i = 0; i < 6000; ++i) {
      const Extended value = some_value(*this, kind);
      const std::int32_t width = some_width(*this);
      const std::int32_t decimals = some_decimals(*this);
      ASSERT_EQ(std::string(text_of(real_text(value, width, decimals))),
                model_real_text(value, width, decimals))
          << bits_text(value) << " width " << width << " decimals " << decimals;
      ++checked;
    }
  }
  // Seven kinds of 6000 values; a changed loop bound has to be matched here.
  EXPECT_EQ(checked, 42000);
}

TEST_F(ExactModel, TextAgreesForTripbookFields) {
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < 5000; ++i) {
      const Extended value = some_value(*this, kind);
      ASSERT_EQ(std::string(text_of(real_text(value, 4, 2))),
                model_real_text(value, 4, 2))
          << bits_text(value);
    }
  }
}

TEST_F(ExactModel, ScalingAndDigitsAgree) {
  for (int kind = 2; kind < 5; ++kind) {
    for (int i = 0; i < 4000; ++i) {
      Extended value = some_value(*this, kind);
      // The scaling is compared on magnitudes only, so a negative value is turned round first.
      if (dyadic_of(value).negative) value = extended_negated(value);
      const ScaledValue scaled = decimal_scale(value);
      const ModelScaled model = model_decimal_scale(dyadic_of(value));
      ASSERT_EQ(scaled.exponent, model.exponent) << bits_text(value);
      // Once the scaled values match bit for bit, both digit routines start from the same number,
      // and a later mismatch belongs to the digits alone.
      ASSERT_TRUE(same_bits(scaled.value, extended_of(model.value)))
          << bits_text(value) << " scaled to " << bits_text(scaled.value);
      const auto count = static_cast<std::int32_t>(below(25));
      const DecimalDigits digits = decimal_digits(scaled.value, count);
      const ModelDigits expected = model_decimal_digits(model.value, count);
      ASSERT_EQ(digits.leading, expected.leading) << bits_text(value);
      ASSERT_EQ(std::string(text_of(digits.digits)), expected.digits)
          << bits_text(value) << " count " << count;
    }
  }
}

std::string some_digits(ExactModel& test, std::uint64_t most) {
  // May stay empty, so tokens can lack digits before or after the point.
  std::string digits;
  for (auto count = test.below(most + 1); count > 0; --count) {
    digits += static_cast<char>('0' + test.below(10));
  }
  return digits;
}

std::string some_token(ExactModel& test) {
  // The last two sit at the edges of 32 bits, where the exponent wraps: RealText expects
  // 1e4294967299, which is 2^32 + 3, to read as 1000.
  constexpr const char* exponents[] = {
      "4931", "4932",  "-4950", "-4951",      "5119",
      "5120", "-5119", "-5120", "4294967295", "2147483648"};
  std::string token = test.below(3) == 0 ? "-" : "";
  // Up to 22 digits before the point, more than a 64-bit significand can hold exactly.
  token += some_digits(test, 22);
  if (test.below(2) == 0) token.append(".").append(some_digits(test, 22));
  if (test.below(4) != 0) {
    token += test.below(2) == 0 ? "e" : "E";
    if (test.below(2) == 0) token += test.below(2) == 0 ? "-" : "+";
    token += test.below(6) == 0
                 ? exponents[test.below(10)]
                 : std::to_string(test.below(test.below(2) == 0 ? 40 : 4960));
  }
  return token;
}

TEST_F(ExactModel, ReadValuesAgreeBitForBit) {
  int overflows = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string token = some_token(*this);
    // The model reads first, because parse_real must not be called on a token that overflows.
    const ModelRead model = model_parse_real(token);
    // Under the program's setting an overflow ends the run: the driver's
    // vectors check those tokens.
    if (model.valid && model.overflow) {
      ++overflows;
      continue;
    }
    const auto value = parse_real(token);
    ASSERT_EQ(value.has_value(), model.valid) << token;
    // Both sides refused the token, so there is no value to compare.
    if (!value) continue;
    const Extended infinity =
        extended_of_double(std::numeric_limits<double>::infinity());
    // A Dyadic cannot hold an infinity, so the model flags it apart and keeps only its sign in
    // value. Infinity can come without overflow: RealText expects 0e9999 to give +Inf.
    const Extended expected =
        model.infinite
            ? (model.value.negative ? extended_negated(infinity) : infinity)
            : extended_of(model.value);
    ASSERT_TRUE(same_bits(*value, expected))
        << token << ": " << bits_text(*value) << ", model "
        << bits_text(expected);
  }
  // Shows that the generator still reaches past the extended range and the skip above is
  // exercised.
  EXPECT_GT(overflows, 0);
}

}  // namespace
