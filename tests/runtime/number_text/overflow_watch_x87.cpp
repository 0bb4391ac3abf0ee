// On the x87 unit the driver runs with overflow masked: a read beyond the
// extended range gives infinity and leaves the overflow flag in the unit's
// status word. Every other setting is the program's.
#include "overflow_watch.h"
#include "platform.h"
#include "program_frame.h"

using namespace runtime;

namespace {

constexpr std::uint16_t overflow_mask = 0x0008;
constexpr std::uint16_t overflow_flag = 0x0008;

void clear_floating_point_flags() {
  asm volatile("fnclex");
}

bool overflow_flagged() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return (status & overflow_flag) != 0;
}

}  // namespace

void start_overflow_watch() {
  platform_load_floating_point_setting(floating_point_control_word |
                                       overflow_mask);
}

WatchedRead watched_read_real(TextChannel& channel) {
  clear_floating_point_flags();
  const Extended value = read_real(channel);
  return {value, overflow_flagged()};
}
