// A program's main flow, or any part of the runtime that ends the program,
// run in the test process on the platform double.
#pragma once

#include <cstdint>

#include "platform_double.h"
#include "text_channel.h"

// What a flow that returned instead of ending the program gives.
inline constexpr std::int32_t no_exit_code = -1;

// The flow's exit code, started as a fresh process starts it: with no
// pending I/O code, which the end sequence of an earlier run leaves.
template <typename Flow>
std::int32_t run_program_flow(Flow&& flow) {
  runtime::take_io_code();
  return exit_code_of(flow).value_or(no_exit_code);
}
