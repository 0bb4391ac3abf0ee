#include "platform_win32.h"
#include "press_control_c.h"

namespace {

DWORD WINAPI console_break_thread(void*) {
  runtime::on_console_break(CTRL_C_EVENT);
  return 0;
}

}  // namespace

// The system calls the handler on a thread it starts, which goes on
// cancelling until the main thread meets the request.
void press_control_c() {
  CloseHandle(
      CreateThread(nullptr, 0, console_break_thread, nullptr, 0, nullptr));
  WaitForSingleObject(runtime::interrupt_recorded_event(), INFINITE);
}
