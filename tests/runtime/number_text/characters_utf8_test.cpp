// The first character of a text on the Linux build, whose text is UTF-8: the
// whole sequence when it is complete and well formed, the byte otherwise.
#include <gtest/gtest.h>

#include <string_view>

#include "characters.h"

using namespace runtime;

namespace {

TEST(Utf8Characters, FirstCharacter) {
  const struct {
    std::string_view text;
    std::string_view first;
  } rows[] = {
      {"", ""},
      {"Velia", "V"},
      {"\xD0\x92\xD0\xB5", "\xD0\x92"},           // two bytes
      {"\xE2\x82\xACz", "\xE2\x82\xAC"},          // three bytes
      {"\xF0\x9D\x84\x9E!", "\xF0\x9D\x84\x9E"},  // four bytes
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},   // the last character
      {"\xD0", "\xD0"},                           // cut short at the end
      {"\xD0z", "\xD0"},                          // a lead before a letter
      {"\xE2\x82z", "\xE2"},                      // cut short inside
      {"\x80\x80", "\x80"},                       // a continuation alone
      {"\xC0\x80", "\xC0"},                       // overlong, two bytes
      {"\xE0\x80\x80", "\xE0"},                   // overlong, three bytes
      {"\xF0\x80\x80\x80", "\xF0"},               // overlong, four bytes
      {"\xED\xA0\x80", "\xED"},                   // a surrogate
      {"\xF4\x90\x80\x80", "\xF4"},               // beyond U+10FFFF
      {"\xF5\x80\x80\x80", "\xF5"},               // no lead byte at all
      {"\xFF", "\xFF"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(first_character(row.text), row.first)
        << testing::PrintToString(row.text);
  }
}

}  // namespace
