#include "program_frame.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform.h"
#include "text_channel.h"

namespace runtime {

bool is_console = false;
std::int32_t exit_code = 0;
std::optional<CodeAddress> error_location;
RuntimeErrorHook runtime_error_hook = nullptr;
FaultHook fault_hook = nullptr;

namespace {

// One per module of the program that has a clean-up: the text layer's, and
// srcpatch's error layer's.
constexpr int clean_up_capacity = 8;
std::array<CleanUpAction, clean_up_capacity> clean_up_actions{};
int clean_ups_registered = 0;

// The kinds table from kind 1 on: kind 0 takes the pending I/O code's number,
// and every kind past the table is its own number. The 0 of kind 22 is the
// table's own; no program raises that kind.
constexpr std::array<std::int32_t, 24> numbers_of_kinds_from_1 = {
    203, 204, 200, 201, 215, 207, 200, 205, 206, 219, 216, 218,
    217, 202, 220, 221, 222, 223, 224, 225, 227, 0,   228, 229};

// Kinds are counted by their low seven bits.
constexpr std::int32_t kind_mask = 0x7F;

struct FaultNumber {
  Fault fault;
  std::int32_t number;
};

// One row for each fault, in the order of Fault: a fault is its row's place.
constexpr std::array<FaultNumber, 15> fault_numbers = {{
    {Fault::access_violation, 216},
    {Fault::array_bounds_exceeded, 201},
    {Fault::float_denormal_operand, 206},
    {Fault::float_divide_by_zero, 200},
    {Fault::float_inexact_result, 207},
    {Fault::float_invalid_operation, 207},
    {Fault::float_overflow, 205},
    {Fault::float_stack_check, 207},
    {Fault::float_underflow, 206},
    {Fault::integer_divide_by_zero, 200},
    {Fault::integer_overflow, 215},
    {Fault::privileged_instruction, 218},
    {Fault::stack_overflow, 202},
    {Fault::control_c_exit, 217},
    {Fault::other, unnumbered_error},
}};
constexpr bool rows_in_fault_order() {
  for (std::size_t i = 0; i < fault_numbers.size(); ++i) {
    if (static_cast<std::size_t>(fault_numbers[i].fault) != i) return false;
  }
  return fault_numbers.back().fault == Fault::other;
}
static_assert(rows_in_fault_order());

// The number's last digit is the 17th character of the message.
constexpr std::size_t number_end = 17;

[[noreturn]] void handle_fault(Fault fault, CodeAddress address) {
  platform_load_floating_point_setting(floating_point_control_word);
  if (fault_hook != nullptr) fault_hook(fault, address);
  stop_with_error(fault_error_number(fault), address);
}

// The user's request to stop, met on the main thread between two calls to
// the system: the road of a control-C, from the place it was met.
[[noreturn]] void stop_on_interrupt(CodeAddress location) {
  handle_fault(Fault::control_c_exit, location);
}

// A long string that cannot grow is run-time error 203, wherever it grows.
void memory_exhausted() {
  run_time_error(error_kind::memory_exhausted, return_address());
}

void write_message_to_standard_output(std::string_view message) {
  flush_buffer(standard_output);
  const auto output = platform_standard_output();
  if (output.error != 0) return;
  platform_write(output.handle, message.data(),
                 static_cast<std::uint32_t>(message.size()));
}

void show_message(std::int32_t number, CodeAddress location) {
  const auto message = run_time_error_message(number, location);
  const std::string_view text(message.data(), message.size());
  if (is_console) {
    std::array<char, message.size() + line_end.size()> line{};
    text.copy(line.data(), text.size());
    line_end.copy(line.data() + text.size(), line_end.size());
    write_message_to_standard_output(
        std::string_view(line.data(), line.size()));
  } else {
    show_message_box(text, "Error");
  }
}

}  // namespace

void program_start() {
  platform_install_fault_handler(handle_fault);
  platform_watch_interrupts();
  platform_load_floating_point_setting(floating_point_control_word);
  std::set_new_handler(memory_exhausted);
  start_text_layer();
  register_clean_up(close_standard_channels);
}

std::int32_t io_error_number(std::int32_t code) {
  // A run-time error number is a byte.
  const std::int32_t number = code & 0xFF;
  return number != 0 || code == 0 ? number : unnumbered_error;
}

std::int32_t run_time_error_number(std::int32_t kind) {
  if (kind == error_kind::failed_check) return io_error_number(pending_io_code);
  if (kind >= 1 &&
      kind <= static_cast<std::int32_t>(numbers_of_kinds_from_1.size())) {
    return numbers_of_kinds_from_1[kind - 1];
  }
  return kind;
}

std::int32_t fault_error_number(Fault fault) {
  return fault_numbers[static_cast<std::size_t>(fault)].number;
}

RunTimeErrorMessage run_time_error_message(std::int32_t number,
                                           CodeAddress location) {
  RunTimeErrorMessage message{};
  message_template.copy(message.data(), message.size());
  // A number of 0 to 255 has at most three digits, which stand in the
  // template's blanks.
  auto rest = static_cast<std::uint32_t>(number);
  auto digit = message.begin() + number_end;
  do {
    *--digit = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  const auto digits = location_digits(location);
  std::copy(digits.begin(), digits.end(), message.end() - digits.size());
  return message;
}

std::array<char, location_digit_count> location_digits(CodeAddress location) {
  std::array<char, location_digit_count> digits{};
  auto distance =
      static_cast<std::uint32_t>(location - platform_load_address());
  for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
    *at = "0123456789ABCDEF"[distance % 16];
    distance /= 16;
  }
  return digits;
}

std::string program_path() {
  return platform_program_path();
}

void show_message_box(std::string_view text, std::string_view caption,
                      std::string_view subject) {
  platform_message_box(std::string(text), std::string(caption),
                       std::string(subject));
}

namespace {

// A C escape's letter for each byte that has one; any other control byte is
// written as three octal digits.
constexpr std::string_view escaped_bytes = "\a\b\t\n\v\f\r'\\";
constexpr std::string_view escape_letters = "abtnvfr'\\";

bool is_control_byte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

void append_escape(std::string& text, unsigned char byte) {
  text += '\\';
  const auto named = escaped_bytes.find(static_cast<char>(byte));
  if (named != std::string_view::npos) {
    text += escape_letters[named];
    return;
  }
  for (const int shift : {6, 3, 0}) {
    text += static_cast<char>('0' + ((byte >> shift) & 7));
  }
}

}  // namespace

std::string quoted_text(std::string_view text) {
  std::string result = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control_byte(byte) ||
        escaped_bytes.find(c) != std::string_view::npos) {
      append_escape(result, byte);
    } else {
      result += c;
    }
  }
  return result + "'";
}

void run_time_error(std::int32_t kind, CodeAddress location) {
  kind &= kind_mask;
  if (runtime_error_hook != nullptr) runtime_error_hook(kind, location);
  stop_with_error(run_time_error_number(kind), location);
}

void stop_with_error(std::int32_t number, CodeAddress location) {
  error_location = location;
  end_program(number);
}

void run_program(ProgramKind kind, void (*main_flow)()) {
  is_console = kind == ProgramKind::console;
  program_start();
  main_flow();
  end_program(0);
}

void end_program(std::int32_t code) {
  // A request that no check has met is met here, before the end's own
  // writes, which it would refuse; an error already being reported keeps its
  // number.
  if (platform_take_interrupt() && code == 0 && !error_location) {
    stop_on_interrupt(return_address());
  }
  exit_code = code;
  if (error_location) {
    show_message(exit_code, *error_location);
    error_location.reset();
  }
  for (int i = clean_ups_registered - 1; i >= 0; --i) clean_up_actions[i]();
  // A clean-up that fails, as the last block of standard output written to
  // a full disk, turns a normal end into that failure's run-time error; an
  // error already reported keeps its number.
  const auto clean_up_code = take_io_code();
  if (exit_code == 0) exit_code = io_error_number(clean_up_code);
  platform_exit(exit_code);
}

void closing_pause() {
  skip_line(standard_input);
  check_io();
}

double store_double(Extended value) {
  if (double_overflows(value)) {
    run_time_error(error_kind::float_overflow, return_address());
  }
  return double_of_extended(value);
}

void write_prompt(std::string_view text) {
  write_text(standard_output, text);
  end_write_statement(standard_output);
  check_io();
}

void write_line(std::string_view text) {
  write_text(standard_output, text);
  write_line_end(standard_output);
  check_io();
}

std::string read_line() {
  std::string line = read_long_string(standard_input);
  skip_line(standard_input);
  check_io();
  return line;
}

void check_io() {
  if (pending_io_code == io_code::cancelled)
    stop_on_interrupt(return_address());
  if (pending_io_code != 0) {
    run_time_error(error_kind::failed_check, return_address());
  }
}

void register_clean_up(CleanUpAction action) {
  for (int i = 0; i < clean_ups_registered; ++i) {
    if (clean_up_actions[i] == action) return;
  }
  if (clean_ups_registered == clean_up_capacity) std::abort();
  clean_up_actions[clean_ups_registered++] = action;
}

}  // namespace runtime
