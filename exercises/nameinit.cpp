// nameinit: writes a typed name with its first two parts cut to initials.
//
// A part that is empty (no blank to end it, or two blanks in a row) has no
// initial, so it is left out together with its ". ".
#include "long_string.h"
#include "program_frame.h"
#include "text_channel.h"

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

void write_initial(const std::string& part) {
  if (part.empty()) return;
  write_char(standard_output, part.front());
  write_text(standard_output, after_initial);
}

}  // namespace

int main() {
  is_console = true;
  program_start();

  write_text(standard_output, prompt);
  write_line_end(standard_output);
  check_io();

  std::string entered_line = read_long_string(standard_input);
  skip_line(standard_input);
  check_io();

  const std::string first_part = take_part(entered_line);
  const std::string second_part = take_part(entered_line);
  const std::string& rest = entered_line;

  write_initial(first_part);
  write_initial(second_part);
  write_text(standard_output, rest);
  write_line_end(standard_output);
  check_io();

  closing_pause();
  end_program(0);
}
