// The edges of the string operations: positions below 1 and past the end,
// counts of 0 and below, and short strings that are full.
#include <gtest/gtest.h>

#include <string>

#include "long_string.h"
#include "short_string.h"

using namespace runtime;

namespace {

// Positions count from 1, and 0 means not found. The first of several matches counts ("ab" in
// "abab" gives 1), case matters ("v" gives 0), and an empty text is found nowhere.
TEST(LongStrings, PositionOf) {
  const struct {
    const char* text;
    const char* s;
    std::int32_t position;
  } rows[] = {
      {"tarbek", "Velia tarbek", 7},
      {"V", "Velia", 1},
      {"a", "Velia", 5},
      {"ab", "abab", 1},
      {"", "Velia", 0},
      {"x", "Velia", 0},
      {"Velias", "Velia", 0},
      {"v", "Velia", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(position_of(row.text, row.s), row.position)
        << row.text << " in " << row.s;
  }
}

// The count is held to what the string has: -1 and 0 give an empty string, 6 and 1000 the whole of
// it.
TEST(LongStrings, FirstCharacters) {
  const std::pair<std::int32_t, const char*> rows[] = {
      {-1, ""}, {0, ""}, {1, "V"}, {5, "Velia"}, {6, "Velia"}, {1000, "Velia"}};
  for (const auto& [n, expected] : rows) {
    EXPECT_EQ(first_characters("Velia", n), expected) << n;
  }
}

// A position outside 1 to 5 or a count below 1 leaves the string as it was. A count that runs past
// the end removes only what is there: 9 characters from position 4 take "ia" and leave "Vel".
TEST(LongStrings, RemoveCharacters) {
  const struct {
    std::int32_t position;
    std::int32_t n;
    const char* left;
  } rows[] = {
      {1, 1, "elia"},  {5, 1, "Veli"},   {4, 9, "Vel"},   {1, 5, ""},
      {2, 0, "Velia"}, {2, -3, "Velia"}, {0, 2, "Velia"}, {-4, 2, "Velia"},
      {6, 1, "Velia"}, {99, 1, "Velia"},
  };
  for (const auto& row : rows) {
    std::string s = "Velia";
    remove_characters(s, row.position, row.n);
    EXPECT_EQ(s, row.left) << row.position << ", " << row.n;
  }
}

// Insertion accepts positions that removal ignores: those below 1 act as 1, and those past the end
// append, so 6 and 9 both give "Veliaxy".
TEST(LongStrings, InsertText) {
  const std::pair<std::int32_t, const char*> rows[] = {
      {1, "xyVelia"}, {3, "Vexylia"}, {5, "Velixya"}, {6, "Veliaxy"},
      {9, "Veliaxy"}, {0, "xyVelia"}, {-7, "xyVelia"}};
  for (const auto& [position, expected] : rows) {
    std::string s = "Velia";
    insert_text(s, "xy", position);
    EXPECT_EQ(s, expected) << position;
  }
  std::string empty;
  insert_text(empty, "xy", 1);
  EXPECT_EQ(empty, "xy");
}

TEST(ShortStrings, KeepTheirFirstBytes) {
  auto s = short_string<5>("Velia Orsana");
  EXPECT_EQ(text_of(s), "Velia");
  append_text(s, "x");
  EXPECT_EQ(text_of(s), "Velia");
  assign_text(s, "Ve");
  // Two of the five bytes are taken, so only "lum" of the added text fits.
  append_text(s, "lumistan");
  EXPECT_EQ(text_of(s), "Velum");
  assign_text(s, "");
  EXPECT_EQ(s.length, 0);
}

TEST(ShortStrings, CompareAsUnsignedBytes) {
  EXPECT_LT(short_string<45>("Alfa"), short_string<45>("Beta"));
  // A string that begins another sorts before it, and the capacities, here 45 and 80, play no
  // part.
  EXPECT_LT(short_string<45>("Alf"), short_string<80>("Alfa"));
  EXPECT_LT(short_string<45>(""), short_string<45>("A"));
  // As unsigned bytes 0xE9 is 233 and "z" is 122; compared as signed ones, 0xE9 would be -23 and
  // sort first.
  EXPECT_LT(short_string<45>("z"), short_string<45>("\xe9"));
  EXPECT_EQ(short_string<5>("Alfa"), short_string<80>("Alfa"));
  EXPECT_FALSE(short_string<45>("Alfa") < short_string<45>("Alfa"));
}

}  // namespace
