// namesub: replaces the first occurrence of one surname in a typed name.
#include "exercises.h"
#include "long_string.h"
#include "program_frame.h"

using namespace runtime;

namespace {

constexpr std::string_view prompt = "vuvedete ime: ";
constexpr std::string_view searched_surname = "tarbek";
constexpr std::string_view replacement_surname = "lumistan";

void replace_surname(std::string& line) {
  const auto p = position_of(searched_surname, line);
  // Positions count from 1, so a line without the surname gives 0 and stays as typed.
  if (p > 0) {
    remove_characters(line, p,
                      static_cast<std::int32_t>(searched_surname.size()));
    // The cut closes up at p, so the new surname goes in where the old one began: "Ivan tarbek"
    // has p = 6 and becomes "Ivan lumistan".
    insert_text(line, replacement_surname, p);
  }
}

}  // namespace

void run_namesub() {
  write_line(prompt);
  std::string entered_line = read_line();
  replace_surname(entered_line);
  write_line(entered_line);

  closing_pause();
}
