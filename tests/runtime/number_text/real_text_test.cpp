#include "real_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "platform.h"
#include "program_frame.h"

using namespace runtime;

namespace {

// The setting every program runs with: overflow, division by zero and
// invalid operation fault.
struct RealText : testing::Test {
  void SetUp() override {
    platform_load_floating_point_setting(floating_point_control_word);
  }
  // Back to the setting of a unit just reset: every fault masked.
  void TearDown() override { platform_load_floating_point_setting(0x037F); }
};

std::string text(Extended v, std::int32_t width, std::int32_t decimals) {
  return std::string(text_of(real_text(v, width, decimals)));
}

// A token as tripbook reads it: parsed, then stored as a double.
Extended read_as_double(const char* token) {
  return extended_of_double(store_double(*parse_real(token)));
}

struct WrittenCase {
  const char* token;
  std::int32_t width;
  std::int32_t decimals;
  const char* expected;
};

// The edge cases of cases/edges.case go through the whole road of the trip
// register there; these are the rows it does not hold.
TEST_F(RealText, WritesTheEdgeCasesNotInTheCaseFile) {
  const WrittenCase cases[] = {
      {"0.00012", 10, -1, " 1.2E-0004"},
      {"-1.5e-300", 12, -1, "-1.500E-0300"},
      {"9.996", 4, 2, "10.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(read_as_double(c.token), c.width, c.decimals), c.expected)
        << c.token << " " << c.width << " " << c.decimals;
  }
}

TEST_F(RealText, WritesInfinitiesAndNan) {
  const Extended infinity =
      extended_of_double(std::numeric_limits<double>::infinity());
  const Extended nan =
      extended_of_double(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(text(infinity, 4, 2), "+Inf");
  EXPECT_EQ(text(extended_negated(infinity), 6, 2), "  -Inf");
  EXPECT_EQ(text(nan, 5, -1), "  Nan");
  EXPECT_EQ(text(nan, 0, 2), "Nan");
}
struct ReadCase {
  std::string_view token;
  const char* expected;  // written with width 4 and 2 decimals
};

// As WritesTheEdgeCasesNotInTheCaseFile: what cases/edges.case lacks.
TEST_F(RealText, ReadsTheTokensOfTheSyntax) {
  const ReadCase cases[] = {
      {"+2.5e-1", "0.25"},
      {"-.5E1", "-5.00"},
      {"0e9999", "+Inf"},
      {"-E5", "-0.00"},
      {"1e4294967299", "1000.00"},
      // A token ends where its view does: in the channel's buffer the next
      // bytes, here a sign, a point or an exponent, belong to the next token.
      {std::string_view("-1", 0), "0.00"},
      {std::string_view("2.5", 1), "2.00"},
      {std::string_view("3e1", 1), "3.00"},
      {std::string_view("4.5e1", 3), "4.50"},
  };
  for (const auto& c : cases) {
    const auto value = parse_real(c.token);
    ASSERT_TRUE(value) << c.token;
    EXPECT_EQ(text(*value, 4, 2), c.expected) << c.token;
  }
}

TEST_F(RealText, RefusesTokensOutsideTheSyntax) {
  // ":" is the byte after "9": in the first 18 digits, after them, and in
  // the exponent.
  for (const char* token :
       {"1e", "1.2.3", "1,5", "inf", "$10", "-", "+", "1e+", "--1", "1e5.0",
        "1 ", "0x10", "e-", "1E+-3", "1:", "1000000000000000000:", "1e:"}) {
    EXPECT_FALSE(parse_real(token)) << token;
  }
}

using RealTextDeathTest = RealText;

TEST_F(RealTextDeathTest, OverflowIsRunTimeError205) {
  EXPECT_EXIT(
      {
        program_start();
        parse_real("2e4932");
      },
      testing::ExitedWithCode(205), "");
  EXPECT_EXIT(
      {
        program_start();
        store_double(*parse_real("1e400"));
      },
      testing::ExitedWithCode(205), "");
}

}  // namespace
