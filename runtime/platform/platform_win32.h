// What the Windows platform layer keeps apart from platform.h for its own
// tests: the system's block read, in a file of its own so that a test can
// link a read of its own making in its place, and the console control
// handler, which the system calls on a thread it starts.
#pragma once

#include <windows.h>

namespace runtime {

// ReadFile, synchronous.
BOOL system_read(HANDLE handle, void* bytes, DWORD size, DWORD* count);

// Records the request and cancels the main thread's calls until the main
// thread has met it; returns only then.
BOOL WINAPI on_console_break(DWORD event);

// Set once the handler has recorded a request.
HANDLE interrupt_recorded_event();

}  // namespace runtime
