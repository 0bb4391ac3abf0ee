// A console program of the runtime alone: every read statement takes three
// whole numbers, and their sum is written back on a line of its own.
#include <cstdint>

#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

int main() {
  is_console = true;
  program_start();

  for (;;) {
    const bool ended = at_end(standard_input);
    check_io();
    if (ended) break;

    const auto a = read_integer(standard_input);
    const auto b = read_integer(standard_input);
    const auto c = read_integer(standard_input);
    skip_line(standard_input);
    check_io();

    write_integer(standard_output,
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                            static_cast<std::uint32_t>(b) +
                                            static_cast<std::uint32_t>(c)));
    write_line_end(standard_output);
    check_io();
  }
  closing_pause();
  end_program(0);
}
