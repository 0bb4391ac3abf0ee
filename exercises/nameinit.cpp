// nameinit: writes a typed name with its first two parts cut to initials.
//
// A part that is empty (no blank to end it, or two blanks in a row) has no
// initial, so it is left out together with its ". ". An initial is the
// part's first character, which on the Linux build may take several bytes.
#include "characters.h"
#include "exercises.h"
#include "long_string.h"
#include "program_frame.h"

using namespace runtime;

namespace {

constexpr std::string_view prompt = "vuvedete ime: ";
constexpr std::string_view after_initial = ". ";

// Takes the characters before the first blank, and the blank, off the front
// of the line; nothing when the line holds no blank.
std::string take_part(std::string& line) {
  const auto p = position_of(" ", line);
  std::string part = first_characters(line, p - 1);
  remove_characters(line, 1, p);
  return part;
}

std::string initial_of(const std::string& part) {
  if (part.empty()) return {};
  return std::string(first_character(part)) + std::string(after_initial);
}

}  // namespace

void run_nameinit() {
  write_line(prompt);
  std::string entered_line = read_line();

  const std::string first_part = take_part(entered_line);
  const std::string second_part = take_part(entered_line);
  const std::string& rest = entered_line;
  write_line(initial_of(first_part) + initial_of(second_part) + rest);

  closing_pause();
}
