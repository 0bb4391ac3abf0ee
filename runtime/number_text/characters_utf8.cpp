#include <array>
#include <cstddef>
#include <cstdint>

#include "characters.h"

namespace runtime {

namespace {

// The well-formed UTF-8 sequences, by their first byte: the length, and the
// range of the second byte, which rules out overlong forms, surrogates and
// numbers beyond U+10FFFF. Every later byte is a continuation byte.
struct SequenceForm {
  std::uint8_t first_low;
  std::uint8_t first_high;
  std::size_t length;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

constexpr std::array<SequenceForm, 8> sequence_forms = {{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

constexpr std::uint8_t continuation_low = 0x80;
constexpr std::uint8_t continuation_high = 0xBF;

bool in_range(char byte, std::uint8_t low, std::uint8_t high) {
  const auto value = static_cast<std::uint8_t>(byte);
  return value >= low && value <= high;
}

bool begins_with(std::string_view text, const SequenceForm& form) {
  if (text.size() < form.length) return false;
  if (!in_range(text[1], form.second_low, form.second_high)) return false;
  for (std::size_t i = 2; i < form.length; ++i) {
    if (!in_range(text[i], continuation_low, continuation_high)) return false;
  }
  return true;
}

// The length of the complete sequence that the text begins with; 1 for a
// byte that begins none.
std::size_t sequence_length(std::string_view text) {
  for (const auto& form : sequence_forms) {
    if (in_range(text[0], form.first_low, form.first_high)) {
      return begins_with(text, form) ? form.length : 1;
    }
  }
  return 1;
}

}  // namespace

std::string_view first_character(std::string_view text) {
  if (text.empty()) return text;
  return text.substr(0, sequence_length(text));
}

}  // namespace runtime
