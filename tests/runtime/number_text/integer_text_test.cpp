// Whole numbers as text: the token rules of parse_integer and the fields
// integer_text writes.
#include "integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace runtime;

namespace {

struct TokenCase {
  const char* token;
  std::optional<std::int32_t> value;
};

TEST(ParseInteger, FollowsTheTokenRules) {
  const TokenCase cases[] = {
      {"42", 42},
      {"+5", 5},
      {"-17", -17},
      {"$1F", 31},
      {"$Aa", 170},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"$7fffffff", 2147483647},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"007", 7},
      // Eight significant hexadecimal digits at most; leading zeros are free.
      {"$000000001", 1},
      {"$100000000", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt},
      {"12a", std::nullopt},
      // The bytes next to the digits: '/' and ':'.
      {"1:", std::nullopt},
      {"/1", std::nullopt},
      {"$1:", std::nullopt},
      {"$1@", std::nullopt},
      {"$1`", std::nullopt},
      {"$1g", std::nullopt},
      {"$1G", std::nullopt},
      {"1.5", std::nullopt},
      {"1,5", std::nullopt},
      {"5.3.2024", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$G", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(parse_integer(row.token), row.value) << row.token;
  }
}

TEST(IntegerText, PadsToTheWidthAndNeverCuts) {
  const struct {
    std::int32_t value;
    std::int32_t width;
    const char* text;
  } cases[] = {
      {7, 4, "   7"},
      {-3, 4, "  -3"},
      // The four-digit edge of a short field, and zero in a wider one.
      {1000, 0, "1000"},
      {9999, 4, "9999"},
      {0, 5, "    0"},
      {123456, 4, "123456"},
      {0, 0, "0"},
      {-7, 0, "-7"},
      {-2147483647 - 1, 0, "-2147483648"},
      {2147483647, 11, " 2147483647"},
      {5, -3, "5"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(text_of(integer_text(row.value, row.width)), row.text)
        << row.value << " width " << row.width;
  }
  EXPECT_EQ(text_of(integer_text(1, 1000)).size(), 255u);
}

}  // namespace
