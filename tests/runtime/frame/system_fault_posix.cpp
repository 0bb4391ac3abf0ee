/*
 * Delivers the given number to the running program as a signal.
 */
#include <csignal>
#include <cstdint>

void raise_system_fault(std::uint32_t number) {
  std::raise(static_cast<int>(number));
}
