// The substring operations on long strings, positions counted from 1.
#include "long_string.h"

#include <gtest/gtest.h>

#include <string>

using namespace runtime;

namespace {

// Positions start at 1, so 0 is free to mean not found. An empty text counts as not found too, and
// letter case matters.
TEST(LongString, PositionOfTheFirstOccurrence) {
  const struct {
    const char* text;
    const char* s;
    std::int32_t position;
  } cases[] = {
      {"ab", "ab", 1},    {"b", "abcb", 2}, {"cb", "abcb", 3}, {"B", "abcb", 0},
      {"abcd", "abc", 0}, {"", "abc", 0},   {"x", "", 0},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(position_of(row.text, row.s), row.position)
        << row.text << " in " << row.s;
  }
}

// A count past the end gives the whole string; zero or a negative count gives an empty one.
TEST(LongString, FirstCharacters) {
  EXPECT_EQ(first_characters("Doroteya", 4), "Doro");
  EXPECT_EQ(first_characters("Doro", 4), "Doro");
  EXPECT_EQ(first_characters("Doro", 9), "Doro");
  EXPECT_EQ(first_characters("Doro", 1), "D");
  EXPECT_EQ(first_characters("Doro", 0), "");
  EXPECT_EQ(first_characters("Doro", -1), "");
}

// The count is cut at the end of the string: 100 characters from position 3 leave "ab". A position
// outside 1 to 6 changes nothing, even when the range would reach into the string, as 3 characters
// from 0 would.
TEST(LongString, RemovalKeepsToTheString) {
  const struct {
    std::int32_t position;
    std::int32_t n;
    const char* left;
  } cases[] = {
      {1, 2, "cdef"},    {3, 2, "abef"},   {6, 1, "abcde"},   {6, 5, "abcde"},
      {3, 100, "ab"},    {1, 6, ""},       {7, 1, "abcdef"},  {0, 3, "abcdef"},
      {-1, 3, "abcdef"}, {2, 0, "abcdef"}, {2, -1, "abcdef"},
  };
  for (const auto& row : cases) {
    std::string s = "abcdef";
    remove_characters(s, row.position, row.n);
    EXPECT_EQ(s, row.left) << row.position << ", " << row.n;
  }
}

// Position 4 in a string of three is one past the end and appends; for an empty string that place
// is 1.
TEST(LongString, InsertionPutsTheTextAtThePosition) {
  const struct {
    std::int32_t position;
    const char* result;
  } cases[] = {{1, "XYabc"}, {2, "aXYbc"}, {3, "abXYc"}, {4, "abcXY"}};
  for (const auto& row : cases) {
    std::string s = "abc";
    insert_text(s, "XY", row.position);
    EXPECT_EQ(s, row.result) << row.position;
  }
  std::string empty;
  insert_text(empty, "XY", 1);
  EXPECT_EQ(empty, "XY");
}

}  // namespace
