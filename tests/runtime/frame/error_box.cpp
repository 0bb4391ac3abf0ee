// A program without a console whose first file operation fails: the run-time
// error is shown in the box captioned "Error", and the exit code is the
// error number, 2 for a file that is not there.
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

int main() {
  is_console = false;
  program_start();
  TextChannel missing;
  runtime::bind(missing, "missing.txt");
  open_for_reading(missing);
  check_io();
  end_program(0);
}
