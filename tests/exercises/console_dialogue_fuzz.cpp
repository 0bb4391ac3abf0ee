// The console programs' whole dialogues on arbitrary input, on the in-memory
// platform: the first byte chooses the program, the rest is its standard
// input. Every run ends through the end sequence with an exit code the
// program can have, with one run-time error line at the end exactly when the
// code is not 0; nameinit, namesub and nameedit write exactly what a
// separate reading of their rules writes for the first line of the input.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "exercises.h"
#include "platform_double.h"
#include "program_flow.h"
#include "reading_model.h"
#include "text_channel.h"
#include "tripbook.h"

using namespace runtime;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// The characters before the first blank, and the rest after it; all of the
// text is the rest when it holds no blank.
std::string take_part(std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {};
  std::string part = text.substr(0, blank);
  text.erase(0, blank + 1);
  return part;
}

// An empty part has no initial and no ". ".
std::string initials_of(std::string line) {
  std::string result;
  for (int part_number = 0; part_number < 2; ++part_number) {
    const std::string part = take_part(line);
    if (!part.empty()) result += part.substr(0, 1) + ". ";
  }
  return result + line;
}

std::string surname_replaced(std::string line) {
  const std::size_t found = line.find("tarbek");
  if (found != std::string::npos) line.replace(found, 6, "lumistan");
  return line;
}

std::string first_line(std::string_view input) {
  const auto lines = model_lines(input);
  return lines.empty() ? std::string() : lines.front();
}

bool ends_with_error_line(const std::string& output, std::int32_t number) {
  static const std::regex line("Runtime error ([ 0-9]{3}) at [0-9A-F]{8}\r\n$");
  std::smatch match;
  return std::regex_search(output, match, line) &&
         std::stoi(match[1].str()) == number;
}

std::int32_t run_program(std::uint8_t choice) {
  constexpr void (*flows[])() = {run_nameinit, run_namesub, run_nameedit,
                                 run_tripbook};
  const std::int32_t code =
      run_program_flow(runtime::ProgramKind::console, flows[choice % 4]);
  // A main flow must end the program, never return.
  if (code == no_exit_code) std::abort();
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1),
                               size - 1);
  reset_platform_double();
  platform_double.input.assign(input);
  platform_double.input_by_lines = (choice & 4) != 0;
  const std::int32_t code = run_program(choice);
  const std::string& output = platform_double.output;
  const std::string prompt_line = "vuvedete ime: \r\n";
  switch (choice % 4) {
    case 0:
      require(code == 0);
      require(output == prompt_line + initials_of(first_line(input)) + "\r\n");
      break;
    case 1:
      require(code == 0);
      require(output ==
              prompt_line + surname_replaced(first_line(input)) + "\r\n");
      break;
    case 2:
      require(code == 0);
      require(output == "Pelisa Doro\r\nPelisa Dorolumistana\r\n");
      break;
    case 3:
      require(code == 0 || code == 100 || code == 106 || code == 205);
      require(output.starts_with("n="));
      require(ends_with_error_line(output, code) == (code != 0));
      break;
  }
  return 0;
}
