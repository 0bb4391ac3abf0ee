/*
 * Raises a continuable Windows exception whose code is the given number.
 */
#include <windows.h>

#include <cstdint>

void raise_system_fault(std::uint32_t number) {
  RaiseException(number, 0, 0, nullptr);
}
