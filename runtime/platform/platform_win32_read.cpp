/*
 * Passes block reads to ReadFile without an OVERLAPPED, hence synchronous.
 */
#include "platform_win32.h"

namespace runtime {

BOOL system_read(HANDLE handle, void* bytes, DWORD size, DWORD* count) {
  return ReadFile(handle, bytes, size, count, nullptr);
}

}  // namespace runtime
