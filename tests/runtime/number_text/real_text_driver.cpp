// Reads lines "token<TAB>width<TAB>decimals" and writes for each the text the
// trip register would print for the token: read as a real, stored into a
// double and written with that width and decimals; OVERFLOW where reading or
// storing overflows, INVALID where the token does not convert.
//
// A read beyond the extended range does not end the run: the overflow watch
// of the format's back end sees it.
#include <cstdint>

#include "overflow_watch.h"
#include "program_frame.h"
#include "real_text.h"
#include "text_channel.h"

using namespace runtime;

namespace {

void write_result(std::string_view text) {
  write_text(standard_output, text);
  write_line_end(standard_output);
}

void convert_line() {
  const WatchedRead read = watched_read_real(standard_input);
  const bool invalid = take_io_code() == io_code::invalid_number;
  const std::int32_t width = read_integer(standard_input);
  const std::int32_t decimals = read_integer(standard_input);
  skip_line(standard_input);
  take_io_code();
  if (invalid) {
    write_result("INVALID");
  } else if (read.overflow || double_overflows(read.value)) {
    write_result("OVERFLOW");
  } else {
    write_real(standard_output, extended_of_double(store_double(read.value)),
               width, decimals);
    write_line_end(standard_output);
  }
}

}  // namespace

int main() {
  is_console = true;
  program_start();
  start_overflow_watch();
  while (!at_end(standard_input)) convert_line();
  check_io();
  end_program(0);
}
