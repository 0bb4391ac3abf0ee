// namesub: replaces the first occurrence of one surname in a typed name.
#include "long_string.h"
#include "program_frame.h"
#include "text_channel.h"

namespace {

constexpr std::string_view prompt = "vuvedete ime: ";
constexpr std::string_view searched_surname = "tarbek";
constexpr std::string_view replacement_surname = "lumistan";

void replace_surname(std::string& line) {
  const auto p = position_of(searched_surname, line);
  if (p > 0) {
    remove_characters(line, p,
                      static_cast<std::int32_t>(searched_surname.size()));
    insert_text(line, replacement_surname, p);
  }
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

  replace_surname(entered_line);

  write_text(standard_output, entered_line);
  write_line_end(standard_output);
  check_io();

  closing_pause();
  end_program(0);
}
