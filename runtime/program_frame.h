// The program frame: the start sequence, the run-time error routine, the
// fault handler and the end sequence that every program runs in.
//
// A run goes: is_console set (console programs), program_start, the main
// flow, end_program. The clean-up actions run once in every run, so output
// still buffered is always written before the process ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform.h"

// Set by the console programs as their very first action; decides where a
// run-time error message goes.
extern bool is_console;
extern std::int32_t exit_code;
extern std::optional<CodeAddress> error_location;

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

void program_start();
[[noreturn]] void run_time_error(std::int32_t kind, CodeAddress location);
[[noreturn]] void stop_with_error(std::int32_t number, CodeAddress location);
[[noreturn]] void end_program(std::int32_t code);
void closing_pause();

using CleanUpAction = void (*)();
void register_clean_up(CleanUpAction action);

// An I/O code whose low 8 bits are 0 would read as success.
inline constexpr std::int32_t unnumbered_io_error = 255;

// The run-time error number of an I/O code: its low 8 bits, or
// unnumbered_io_error when those are 0 and the code is not.
std::int32_t io_error_number(std::int32_t code);

// The run-time error number of a kind, by the kinds table; kind 0 takes the
// pending I/O code's.
std::int32_t run_time_error_number(std::int32_t kind);

// The run-time error number that a fault is reported with.
std::int32_t fault_error_number(Fault fault);

// "Runtime error", the number ending at the 17th character, " at ", and the
// location's distance from the load address in eight hexadecimal digits.
std::array<char, 29> run_time_error_message(std::int32_t number,
                                            CodeAddress location);
