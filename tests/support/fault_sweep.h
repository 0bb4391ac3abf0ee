// The sweep engine: a failure of every platform call in turn, on the
// in-memory platform. Each folder's sweep rows (tests/PROGRAM/*_sweep_test.cpp)
// run their program's flows through it. Every run must end with one
// run-time error line (console programs) or one report (srcpatch) and the
// defined exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform_double.h"
#include "program_frame.h"

// Codes a failing call reports; 267 ends a console program with 11.
inline constexpr std::int32_t failure_codes[] = {5, 32, 112, 267};

// A program's main flow run to its end, a console program's unless the kind
// says otherwise.
std::int32_t run_flow(
    void (*flow)(), runtime::ProgramKind kind = runtime::ProgramKind::console);

// Whether a call of the kind can report a failure.
bool can_fail(PlatformCall call);

// The call that the N-th failable call of the last run was.
CallRecord failable_call(std::uint32_t number);

// The I/O code a failing call leaves: a device kind the platform cannot
// tell is code 105, whatever the platform's code.
std::int32_t stored_code(PlatformCall call, std::int32_t code);

// A console program's dialogue: its flow and the input it reads.
struct Dialogue {
  const char* program;
  void (*flow)();
  std::string input;
};

void set_up_console(const Dialogue& dialogue, runtime::DeviceKind kind);

struct ErrorLine {
  std::int32_t number;
  std::string before;  // everything written before the line
};

// The run-time error line that ends the output, if it does.
std::optional<ErrorLine> final_error_line(const std::string& output);

// Every failable call of the dialogue fails in turn, with each code.
void sweep_console(const Dialogue& dialogue, runtime::DeviceKind kind);

// The dialogue on a pipe and on a console.
void sweep_console_on_both(const Dialogue& dialogue);

// Input that ends before each line of the dialogue: the reads give empty
// texts and zeros, and the program ends normally, or with the exit code
// given for input that ends at once.
void sweep_input_endings(const Dialogue& dialogue,
                         std::int32_t exit_code_without_input = 0);
