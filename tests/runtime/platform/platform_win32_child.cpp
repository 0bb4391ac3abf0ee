// A console program that the tests of the Windows platform layer start, with
// the system's read replaced by one that answers as a real console may when
// control-C interrupts a line read: at once, with no bytes, while the control
// handler's thread starts only a moment later.
//
//   platform_win32_child path     writes the program's path, as the runtime
//                                 carries it, to standard output
//   platform_win32_child failed   the read fails with error 995
//   platform_win32_child empty    the read succeeds with no bytes and 995
//   platform_win32_child end      the read succeeds with no bytes and no
//                                 control event follows, as at Ctrl-Z
//   platform_win32_child late     control-C comes after the layer has
//                                 looked for a request and before the read
//                                 waits, on a pipe that nothing fills
//   platform_win32_child write    writes a long line to standard output; a
//                                 byte on standard input presses control-C,
//                                 and standard error then tells so
#include <windows.h>

#include <string>
#include <string_view>

#include "platform_win32.h"
#include "program_frame.h"
#include "text_channel.h"

namespace {

std::string_view answer;

// The system starts the handler on a thread of its own; here it comes after
// the read has returned.
DWORD WINAPI press_control_c(void*) {
  Sleep(200);
  runtime::on_console_break(CTRL_C_EVENT);
  return 0;
}

DWORD WINAPI press_control_c_at_once(void*) {
  runtime::on_console_break(CTRL_C_EVENT);
  return 0;
}

// The handler records the request and makes its first cancel while the main
// thread is not yet in the read it then enters.
BOOL read_after_control_c(void* bytes, DWORD size, DWORD* count) {
  CloseHandle(
      CreateThread(nullptr, 0, press_control_c_at_once, nullptr, 0, nullptr));
  Sleep(200);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  CreatePipe(&read_end, &write_end, nullptr, 0);
  return ReadFile(read_end, bytes, size, count, nullptr);
}

// Waits on the real standard input, as the replaced read never does.
DWORD WINAPI press_control_c_on_input(void*) {
  char byte = 0;
  DWORD count = 0;
  if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) &&
      count == 1) {
    runtime::on_console_break(CTRL_C_EVENT);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "pressed", 7, &count, nullptr);
  }
  return 0;
}

// Numbers counted up, in which no block of 128 bytes repeats another.
std::string long_line() {
  std::string line;
  for (int i = 0; line.size() < 400000; ++i) line += std::to_string(i) + ' ';
  return line;
}

}  // namespace

BOOL runtime::system_read(HANDLE, void* bytes, DWORD size, DWORD* count) {
  if (answer == "late") return read_after_control_c(bytes, size, count);
  *count = 0;
  if (answer == "end") return TRUE;
  CloseHandle(CreateThread(nullptr, 0, press_control_c, nullptr, 0, nullptr));
  SetLastError(ERROR_OPERATION_ABORTED);
  return answer == "empty";
}

int main(int argc, char** argv) {
  runtime::is_console = true;
  runtime::program_start();
  answer = argc > 1 ? argv[1] : "";
  if (answer == "path") {
    runtime::write_text(runtime::standard_output, runtime::program_path());
    runtime::end_write_statement(runtime::standard_output);
    runtime::check_io();
    runtime::end_program(0);
  }
  if (answer == "write") {
    CloseHandle(CreateThread(nullptr, 0, press_control_c_on_input, nullptr, 0,
                             nullptr));
    runtime::write_line(long_line());
    runtime::end_program(0);
  }
  runtime::closing_pause();
  runtime::end_program(0);
}
