// The program frame: the start sequence, the run-time error routine, the
// fault handler and the end sequence that every program runs in.
//
// A run goes: is_console set (console programs), program_start, the main
// flow, end_program; run_program runs it, for the main that the build makes.
// The clean-up actions run once in every run, so output still buffered is
// always written before the process ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform_types.h"
#include "real_text.h"

namespace runtime {

// Set for the console programs before anything else; decides where a
// run-time error message goes.
extern bool is_console;
extern std::int32_t exit_code;
extern std::optional<CodeAddress> error_location;

// The run-time error kinds that the runtime raises, and the release of
// memory that is not allocated, which the kinds table numbers but nothing
// raises; the table gives their numbers.
namespace error_kind {
inline constexpr std::int32_t failed_check = 0;      // the pending I/O code's
inline constexpr std::int32_t memory_exhausted = 1;  // 203
inline constexpr std::int32_t invalid_release = 2;   // 204
inline constexpr std::int32_t float_overflow = 8;    // 205
}  // namespace error_kind

// Offered every run-time error first; a hook that returns lets the routine
// go on.
using RuntimeErrorHook = void (*)(std::int32_t kind, CodeAddress location);
extern RuntimeErrorHook runtime_error_hook;

// Takes faults over before they are mapped to run-time errors; it does not
// return.
using FaultHook = void (*)(Fault fault, CodeAddress location);
extern FaultHook fault_hook;

// 64-bit significand, rounding to nearest, faults on invalid operation,
// division by zero and overflow only.
inline constexpr std::uint16_t floating_point_control_word = 0x1332;

// The address that the function this is written in returns to: the point
// just after the call, which a check reports as the location of a failure.
[[gnu::always_inline]] inline CodeAddress return_address() {
  return reinterpret_cast<CodeAddress>(
      __builtin_extract_return_addr(__builtin_return_address(0)));
}

void program_start();

enum class ProgramKind { console, windowless };

// The exit code of a windowless program whose own error layer has reported
// a failure (srcpatch's), in place of a run-time error number.
inline constexpr std::int32_t failure_report_exit_code = 1;

// A whole run: the start sequence for a program of the kind, the main flow,
// and the end sequence with exit code 0 unless the flow ended the run first.
[[noreturn]] void run_program(ProgramKind kind, void (*main_flow)());
[[noreturn]] void run_time_error(std::int32_t kind, CodeAddress location);
[[noreturn]] void stop_with_error(std::int32_t number, CodeAddress location);
[[noreturn]] void end_program(std::int32_t code);
void closing_pause();

// Ends the program with a run-time error when an operation has failed, and
// as a control-C does when an operation met the user's request to stop; the
// location reported is the point just after the check.
[[gnu::noinline]] void check_io();

// Stores a read value into a 64-bit double. A finite value beyond its range
// ends the program at once with run-time error 205, as the overflow fault
// does; the location is the point just after the call.
[[gnu::noinline]] double store_double(Extended value);

// The statements of a dialogue on the standard channels, each ending with
// its check_io: a prompt, after which the program waits on the same line;
// a line of output; a line of input, whole, its line end consumed.
void write_prompt(std::string_view text);
void write_line(std::string_view text);
std::string read_line();

// Adds a module's clean-up action, once: an action registered again (a
// program run twice in one process, as the tests do) keeps its place. A
// module more than the table holds is a fault of the program, which aborts.
using CleanUpAction = void (*)();
void register_clean_up(CleanUpAction action);

// The run-time error number of a failure that has none of its own: a fault
// of no other row, and an I/O code whose low 8 bits are 0, which would read
// as success.
inline constexpr std::int32_t unnumbered_error = 255;

// The run-time error number of an I/O code: its low 8 bits, or
// unnumbered_error when those are 0 and the code is not.
std::int32_t io_error_number(std::int32_t code);

// The run-time error number of a kind, by the kinds table; kind 0 takes the
// pending I/O code's.
std::int32_t run_time_error_number(std::int32_t kind);

// The run-time error number that a fault is reported with.
std::int32_t fault_error_number(Fault fault);

// The location's distance from the program's load address, in eight
// upper-case hexadecimal digits with leading zeros.
inline constexpr std::size_t location_digit_count = 8;
std::array<char, location_digit_count> location_digits(CodeAddress location);

// "Runtime error", five blanks, "at", a blank and eight zeros, over which
// the number is written to end at the 17th character and the location's
// digits to end the line.
inline constexpr std::string_view message_template =
    "Runtime error     at 00000000";
using RunTimeErrorMessage = std::array<char, message_template.size()>;
RunTimeErrorMessage run_time_error_message(std::int32_t number,
                                           CodeAddress location);

// The full path of the program's own file.
std::string program_path();

// A box with no owner window, the text, the caption, one OK button and the
// stop icon, modal for the whole program; returns when the user has closed
// it. The subject, a line that names what failed, is for a report that has
// room for it (Linux's, on standard error); a box shows only its text.
void show_message_box(std::string_view text, std::string_view caption,
                      std::string_view subject = {});

// A name or an argument as a message to a user shows it: in single quotes,
// with the quote, the backslash and every control byte written as a C
// escape (ESC as \033), so that no byte of it acts on a terminal.
std::string quoted_text(std::string_view text);

}  // namespace runtime
