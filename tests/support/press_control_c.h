// Control-C as the system delivers it to a console program, pressed from a
// thread of the test's own while the main thread goes on: SIGINT to the main
// thread on POSIX, the console control handler on a thread of its own on
// Windows. The build chooses the file.
#pragma once

// Returns once the request is on its way; the main thread meets it at its
// next read or write.
void press_control_c();
