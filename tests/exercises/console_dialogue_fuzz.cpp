// The console programs' whole dialogues on arbitrary input, on the in-memory
// platform: the first byte chooses the program, the rest is its standard
// input. Every run ends through the end sequence with an exit code the
// program can have, with one run-time error line at the end exactly when the
// code is not 0; nameinit, namesub and nameedit write exactly what their
// models (support/exercise_models.h) write for the input.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "exercise_models.h"
#include "exercises.h"
#include "fuzz_target.h"
#include "platform_double.h"
#include "program_flow.h"
#include "text_channel.h"
#include "tripbook.h"

using namespace runtime;

namespace {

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

void check_input(FuzzInput bytes) {
  if (bytes.empty()) return;
  const std::uint8_t choice = bytes[0];
  const std::string_view input = input_text(bytes.subspan(1));
  reset_platform_double();
  platform_double.input.assign(input);
  platform_double.input_by_lines = (choice & 4) != 0;
  const std::int32_t code = run_program(choice);
  const std::string& output = platform_double.output;
  constexpr Exercise exercises[] = {Exercise::nameinit, Exercise::namesub,
                                    Exercise::nameedit};
  switch (choice % 4) {
    case 0:
    case 1:
    case 2:
      require(code == 0);
      require(output == model_output(exercises[choice % 4], input));
      break;
    case 3:
      require(code == 0 || code == 100 || code == 106 || code == 205);
      require(output.starts_with("n="));
      require(ends_with_error_line(output, code) == (code != 0));
      break;
  }
}
