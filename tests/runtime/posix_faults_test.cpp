// Each signal and code the Linux layer can be sent is its fault. The test
// sends them to itself, with the codes of its choosing, which a process may
// do for its own threads; the handler goes back to the test at once.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <optional>

#include "platform.h"

using namespace runtime;

namespace {

// Carries control from the fault handler back into the test. fault_of_signal sets this jump point
// and queues a signal to its own thread, then record_fault_and_go_back stores the fault it is
// given and jumps here, so the interrupted system call is never resumed.
sigjmp_buf after_fault;
std::optional<Fault> handled_fault;

void record_fault_and_go_back(Fault fault, CodeAddress) {
  handled_fault = fault;
  siglongjmp(after_fault, 1);
}

// Gives an empty result if no handler call came, which equals no Fault and so fails its row.
std::optional<Fault> fault_of_signal(int signal, int code, void* address) {
  siginfo_t info{};
  info.si_signo = signal;
  info.si_code = code;
  info.si_addr = address;
  // Without this, a signal that reached no handler would pass with the fault of the row before.
  handled_fault.reset();
  // The 1 saves the signal mask, which the jump restores; otherwise SIGFPE, blocked while its
  // handler runs, could stay blocked for the next SIGFPE row.
  if (sigsetjmp(after_fault, 1) == 0) {
    // The raw call keeps si_code and si_addr as filled in; raise would put in its own code.
    syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), signal, &info);
  }
  return handled_fault;
}

TEST(PosixFaults, EachSignalAndCodeIsItsFault) {
  // Its address lies in the live stack, so SEGV_MAPERR there is expected as stack_overflow, while
  // the same code at null is access_violation.
  char near_the_stack_pointer = 0;
  void* far_away = nullptr;
  const struct {
    int signal;
    int code;
    void* address;
    Fault fault;
  } cases[] = {
      {SIGFPE, FPE_INTDIV, far_away, Fault::integer_divide_by_zero},
      {SIGFPE, FPE_INTOVF, far_away, Fault::integer_overflow},
      {SIGFPE, FPE_FLTDIV, far_away, Fault::float_divide_by_zero},
      {SIGFPE, FPE_FLTOVF, far_away, Fault::float_overflow},
      {SIGFPE, FPE_FLTUND, far_away, Fault::float_underflow},
      {SIGFPE, FPE_FLTRES, far_away, Fault::float_inexact_result},
      {SIGFPE, FPE_FLTINV, far_away, Fault::float_invalid_operation},
      {SIGFPE, FPE_FLTSUB, far_away, Fault::array_bounds_exceeded},
      {SIGFPE, SI_USER, far_away, Fault::other},
      {SIGILL, ILL_PRVOPC, far_away, Fault::privileged_instruction},
      {SIGILL, ILL_PRVREG, far_away, Fault::privileged_instruction},
      {SIGILL, ILL_ILLOPC, far_away, Fault::other},
      {SIGSEGV, SEGV_MAPERR, far_away, Fault::access_violation},
      {SIGSEGV, SEGV_MAPERR, &near_the_stack_pointer, Fault::stack_overflow},
      {SIGBUS, BUS_ADRERR, far_away, Fault::access_violation},
      {SIGINT, SI_USER, far_away, Fault::control_c_exit},
      {SIGABRT, SI_USER, far_away, Fault::other},
      {SIGTRAP, SI_USER, far_away, Fault::other},
      {SIGSYS, SI_USER, far_away, Fault::other},
  };
  // Must come before the first row, since the default action of signals such as SIGFPE ends the
  // process.
  platform_install_fault_handler(record_fault_and_go_back);
  for (const auto& row : cases) {
    EXPECT_EQ(fault_of_signal(row.signal, row.code, row.address), row.fault)
        << "signal " << row.signal << ", code " << row.code;
  }
}

}  // namespace
