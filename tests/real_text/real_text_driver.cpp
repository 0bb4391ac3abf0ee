// Reads lines "token<TAB>width<TAB>decimals" and writes for each the text the
// trip register would print for the token: read as a real, stored into a
// double and written with that width and decimals; OVERFLOW where reading or
// storing overflows, INVALID where the token does not convert.
//
// It runs with overflow masked, so a read beyond the extended range gives
// infinity and leaves the overflow flag in the unit's status word instead of
// ending the run; every other setting is the program's.
#include <cstdint>

#include "program_frame.h"
#include "real_text.h"
#include "text_channel.h"

namespace {

constexpr std::uint16_t overflow_mask = 0x0008;
constexpr std::uint16_t overflow_flag = 0x0008;
constexpr std::int32_t invalid_number_code = 106;

void clear_floating_point_flags() {
  asm volatile("fnclex");
}

bool overflow_flagged() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return (status & overflow_flag) != 0;
}

void write_line(std::string_view text) {
  write_text(standard_output, text);
  write_line_end(standard_output);
}

void convert_line() {
  clear_floating_point_flags();
  const Extended value = read_real(standard_input);
  const bool read_overflow = overflow_flagged();
  const bool invalid = take_io_code() == invalid_number_code;
  const std::int32_t width = read_integer(standard_input);
  const std::int32_t decimals = read_integer(standard_input);
  skip_line(standard_input);
  take_io_code();
  if (invalid) {
    write_line("INVALID");
  } else if (read_overflow || double_overflows(value)) {
    write_line("OVERFLOW");
  } else {
    write_real(standard_output, store_double(value), width, decimals);
    write_line_end(standard_output);
  }
}

}  // namespace

int main() {
  is_console = true;
  program_start();
  platform_load_floating_point_setting(floating_point_control_word |
                                       overflow_mask);
  while (!at_end(standard_input)) convert_line();
  check_io();
  end_program(0);
}
