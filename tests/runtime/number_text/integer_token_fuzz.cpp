// Whole-number tokens: parse_integer agrees with an independent reading of
// the token rules on every token, and the text integer_text writes for any
// value reads back to that value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "integer_text.h"
#include "reading_model.h"

using namespace runtime;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const auto value = parse_integer(token);
  require(value == model_integer(token));

  if (size >= 6) {
    std::int32_t chosen_value;
    std::int16_t width;
    std::memcpy(&chosen_value, data, sizeof chosen_value);
    std::memcpy(&width, data + 4, sizeof width);
    check_integer_text(chosen_value, width);
  }
  if (value) check_integer_text(*value, 0);
  return 0;
}
