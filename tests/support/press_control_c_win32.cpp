#include "platform_win32.h"
#include "press_control_c.h"

// The system calls the handler on a thread it starts; the caller's thread
// stands for it.
void press_control_c() {
  runtime::on_console_break(CTRL_C_EVENT);
}
