// A console program of the runtime alone that causes the processor fault
// named on its input line, or with "raise N" the system's fault number N (a
// Windows exception's code, a Linux signal), after writing the distance of
// the faulting function from the load address and a text that is still
// buffered.
#include <cstdint>
#include <string>
#include <string_view>

#include "integer_text.h"
#include "platform.h"
#include "program_frame.h"
#include "real_text.h"
#include "text_channel.h"

using namespace runtime;

// Raises the system's fault of that number: system_fault_win32.cpp,
// system_fault_posix.cpp.
void raise_system_fault(std::uint32_t number);

namespace {

volatile int zero = 0;
// 2^16383, the largest power of two of the extended format.
Extended huge_value = extended_of_constant(std::uint64_t{1} << 63, 16320);
int* volatile nowhere = nullptr;

[[gnu::noinline]] int recurse(int depth) {
  if (zero != 0) return depth;
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[0];
}

// These two faults are the point of the probe, not findings: the
// undefined-behaviour checks of a sanitizer build leave them to the processor.
__attribute__((noinline, no_sanitize("undefined"))) void
cause_access_violation() {
  *nowhere = 1;
}
__attribute__((noinline, no_sanitize("undefined"))) void
cause_division_by_zero() {
  zero = 100 / zero;
}
[[gnu::noinline]] void cause_stack_overflow() {
  zero = recurse(0);
}
// In the format of the runtime's real numbers, on the x87 unit or in
// software.
[[gnu::noinline]] void cause_float_overflow() {
  huge_value = extended_product(huge_value, huge_value);
  extended_settle(huge_value);
}

std::uint32_t system_fault = 0;
[[gnu::noinline]] void cause_system_fault() {
  raise_system_fault(system_fault);
}

struct FaultCause {
  const char* name;
  void (*cause)();
};

constexpr FaultCause causes[] = {
    {"access", cause_access_violation}, {"divide", cause_division_by_zero},
    {"stack", cause_stack_overflow},    {"float", cause_float_overflow},
    {"raise", cause_system_fault},
};

constexpr std::string_view raise_prefix = "raise ";

void write_distance(void (*function)()) {
  const auto distance =
      reinterpret_cast<CodeAddress>(function) - platform_load_address();
  write_text(standard_output, "function at ");
  write_integer(standard_output, static_cast<std::int32_t>(distance));
  write_line_end(standard_output);
  check_io();
}

}  // namespace

int main() {
  is_console = true;
  program_start();

  auto name = read_long_string(standard_input);
  skip_line(standard_input);
  check_io();
  if (name.starts_with(raise_prefix)) {
    system_fault = static_cast<std::uint32_t>(
        std::stoul(name.substr(raise_prefix.size()), nullptr, 0));
    name.resize(raise_prefix.size() - 1);
  }

  for (const auto& row : causes) {
    if (name != row.name) continue;
    write_distance(row.cause);
    write_text(standard_output, "still buffered");
    row.cause();
  }
  end_program(0);
}
