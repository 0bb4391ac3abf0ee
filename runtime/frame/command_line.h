// What a program of the Linux build says to a user who asks, before it
// starts: a Linux user expects --help and --version to answer and change
// nothing, and an argument that the program does not take to be refused as
// GNU tools refuse it, not passed over. The Windows build takes no
// arguments, as the system defines.
#pragma once

#include <span>
#include <string_view>

#include "program_frame.h"

namespace runtime {

struct ProgramCard {
  std::string_view name;
  std::string_view summary;  // the line of its manual page's NAME section
  std::string_view package;  // what a user installs, and its version
  std::string_view version;
  std::string_view licence;    // the licence's name
  std::string_view copyright;  // the year and the holders
  std::string_view report_address;
  ProgramKind kind;  // decides the exit statuses that --help lists
};

// Given the program's command line, its own name first, reads it with the
// C library's getopt_long, before anything is read, written or touched.
// -h or --help writes a usage text, -V or --version the name, package,
// version, copyright and licence, both on standard output, and the program
// ends with exit code 0 (1 when the answer cannot be written); a long option
// may be shortened to any beginning of its name, and the first option
// decides. Any other argument (another option, an option given a value, an
// operand, also one after "--") is refused: standard error gets a line that
// names it and a line that points to --help, and the program ends with exit
// code 2. Returns when the program is to run.
void answer_command_line(const ProgramCard& card,
                         std::span<char* const> arguments);

}  // namespace runtime
