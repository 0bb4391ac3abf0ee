// Whole-number tokens: parse_integer agrees with an independent reading of
// the token rules on every token, and the text integer_text writes for any
// value reads back to that value.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_target.h"
#include "integer_text.h"
#include "reading_model.h"

using namespace runtime;

namespace {

// integer_text: digits, "-" only for a negative value, blanks up to the
// width, never cut; its digits read back to the value.
void check_integer_text(std::int32_t value, std::int32_t width) {
  const auto field = integer_text(value, width);
  const auto text = text_of(field);
  const auto digits = text.substr(text.find_first_not_of(' '));
  const std::size_t blanks = text.size() - digits.size();
  require(blanks == 0 || static_cast<std::int32_t>(text.size()) ==
                             std::min<std::int32_t>(width, 255));
  require(digits.size() <= 11);
  require(digits.starts_with('-') == (value < 0));
  require(parse_integer(digits) == value);
}

}  // namespace

void check_input(FuzzInput bytes) {
  const std::string_view token = input_text(bytes);
  const auto value = parse_integer(token);
  require(value == model_integer(token));

  if (bytes.size() >= 6) {
    std::int32_t chosen_value;
    std::int16_t width;
    std::memcpy(&chosen_value, bytes.data(), sizeof chosen_value);
    std::memcpy(&width, bytes.data() + 4, sizeof width);
    check_integer_text(chosen_value, width);
  }
  if (value) check_integer_text(*value, 0);
}
