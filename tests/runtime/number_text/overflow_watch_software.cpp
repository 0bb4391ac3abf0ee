// The format in software delivers an overflow as the fault at once; the
// driver's fault hook takes it and goes back to the read that caused it.
// Nothing on the way holds anything to release.
#include <csetjmp>

#include "overflow_watch.h"
#include "program_frame.h"

using namespace runtime;

namespace {

std::jmp_buf overflowed_read;

void on_fault(Fault fault, CodeAddress) {
  if (fault == Fault::float_overflow) std::longjmp(overflowed_read, 1);
}

}  // namespace

void start_overflow_watch() {
  fault_hook = on_fault;
}

WatchedRead watched_read_real(TextChannel& channel) {
  if (setjmp(overflowed_read) != 0) return {Extended{}, true};
  return {read_real(channel), false};
}
