// A program's main flow, or any part of the runtime that ends the program,
// run in the test process on the platform double.
#pragma once

#include <cstdint>

#include "platform_double.h"
#include "program_frame.h"
#include "text_channel.h"

// What a flow that returned instead of ending the program gives.
inline constexpr std::int32_t no_exit_code = -1;

// The exit code of the main flow run as the program's main runs it, in a
// fresh process: with no pending I/O code, which the end sequence of an
// earlier run leaves.
inline std::int32_t run_program_flow(runtime::ProgramKind kind,
                                     void (*main_flow)()) {
  runtime::take_io_code();
  return exit_code_of(
             [kind, main_flow] { runtime::run_program(kind, main_flow); })
      .value_or(no_exit_code);
}
