// The x87 floating-point unit itself, as the CPU takes it: the same on every
// operating system. Used by the platform files to load the programs' setting
// and by the extended format's x87 back end to round.
#pragma once

#include <cstdint>

namespace runtime {

// Resets the unit and loads the control word.
inline void load_x87_control_word(std::uint16_t control_word) {
  asm volatile("fninit\n\tfldcw %0" : : "m"(control_word));
}

// The value stored as a 64-bit integer, rounded by the control word.
inline std::int64_t x87_rounded_integer(long double v) {
  std::int64_t n;
  asm("fistpll %0" : "=m"(n) : "t"(v) : "st");
  return n;
}

}  // namespace runtime
