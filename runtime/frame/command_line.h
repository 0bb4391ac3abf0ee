// What a program of the Linux build says to a user who asks, before it
// starts: a Linux user expects --help and --version to answer and change
// nothing. The Windows build takes no arguments, as the system defines.
#pragma once

#include <span>
#include <string_view>

namespace runtime {

enum class OtherArguments {
  ignored,  // the console programs run as they would without them
  refused,  // srcpatch, which would otherwise convert the whole folder
};

struct ProgramCard {
  std::string_view name;
  std::string_view summary;  // the line of its manual page's NAME section
  std::string_view package;  // what a user installs, and its version
  std::string_view version;
  OtherArguments other_arguments;
};

// Given the program's command line, its own name first, looks at the first
// argument after the name, before anything is read, written or touched.
// --help writes a short usage text naming the manual page, --version the
// name and the version, both on standard output, and the program ends with
// exit code 0 (1 when the answer cannot be written). Any other argument
// either returns, or, when refused, writes the usage line to standard error
// and ends the program with exit code 2. Returns when the program is to run.
void answer_command_line(const ProgramCard& card,
                         std::span<const char* const> arguments);

}  // namespace runtime
