// A fuzz target: check_input says what must hold of one input, and require
// states each property. The entry that libFuzzer calls (fuzz_target.cpp)
// hands check_input the input's bytes; a property that does not hold ends
// the run, and libFuzzer keeps the input as a finding.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

using FuzzInput = std::span<const std::uint8_t>;

// Defined by each fuzz target.
void check_input(FuzzInput input);

inline void require(bool holds) {
  if (!holds) std::abort();
}

inline std::string_view input_text(FuzzInput input) {
  return {reinterpret_cast<const char*>(input.data()), input.size()};
}
