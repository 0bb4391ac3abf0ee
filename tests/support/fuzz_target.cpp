/*
 * Gives check_input each input from libFuzzer as a span, then returns 0.
 */
#include "fuzz_target.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  check_input({data, size});
  return 0;
}
