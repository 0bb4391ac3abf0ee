// What the Linux layer is told by the system and no program run shows:
// each signal and code is its fault, each descriptor its device kind, a
// closed standard stream the invalid handle, a flush refused its error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <optional>

#include "platform.h"
#include "scratch_folder.h"

using namespace runtime;

namespace {

using PosixDevices = ScratchFolderTest;

// Shared by the handler and fault_of_signal, and valid only while the call that set it is still
// running.
sigjmp_buf after_fault;
std::optional<Fault> handled_fault;

// Leaves the signal handler by a jump instead of returning, so control comes back in
// fault_of_signal with the fault recorded.
void record_fault_and_go_back(Fault fault, CodeAddress) {
  handled_fault = fault;
  siglongjmp(after_fault, 1);
}

// No real fault is caused: a signal with the chosen code and address is queued to this very
// thread. The result is empty if the handler was not reached.
std::optional<Fault> fault_of_signal(int signal, int code, void* address) {
  siginfo_t info{};
  info.si_signo = signal;
  info.si_code = code;
  info.si_addr = address;
  // Otherwise the fault of an earlier row could pass for this one's.
  handled_fault.reset();
  // Gives 0 when set and 1 after the jump, which then skips the sending. The second argument saves
  // the signal mask, so a signal blocked during its handler can arrive again; SIGFPE comes nine
  // times in the table.
  if (sigsetjmp(after_fault, 1) == 0) {
    // Linux lets a process send such kernel codes only to itself. Naming the thread makes the
    // handler run on the stack that the jump returns to.
    syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), signal, &info);
  }
  return handled_fault;
}

TEST(PosixFaults, EachSignalAndCodeIsItsFault) {
  // The frame itself, not a local, which a sanitizer may keep elsewhere.
  void* near_the_stack_pointer = __builtin_frame_address(0);
  // Null lies far from the stack: the same SIGSEGV and SEGV_MAPERR are an access violation here,
  // but a stack overflow near the stack pointer.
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
      {SIGSEGV, SEGV_MAPERR, near_the_stack_pointer, Fault::stack_overflow},
      {SIGBUS, BUS_ADRERR, far_away, Fault::access_violation},
      {SIGINT, SI_USER, far_away, Fault::control_c_exit},
      {SIGABRT, SI_USER, far_away, Fault::other},
      {SIGTRAP, SI_USER, far_away, Fault::other},
      {SIGSYS, SI_USER, far_away, Fault::other},
  };
  platform_install_fault_handler(record_fault_and_go_back);
  for (const auto& row : cases) {
    EXPECT_EQ(fault_of_signal(row.signal, row.code, row.address), row.fault)
        << "signal " << row.signal << ", code " << row.code;
  }
}

TEST_F(PosixDevices, EachDescriptorIsOfItsKind) {
  write_file_bytes(folder / "file.txt", "text");
  const int file = open((folder / "file.txt").c_str(), O_RDONLY);
  const int device = open("/dev/null", O_RDONLY);
  int pipe_ends[2];
  int socket_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, socket_ends), 0);
  const int folder_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // Made after the other descriptors, since a later open would take the freed number again and it
  // would no longer be closed.
  const int closed = dup(file);
  close(closed);
  const struct {
    int descriptor;
    DeviceKind kind;
  } cases[] = {
      {file, DeviceKind::disk},
      {device, DeviceKind::character},
      {pipe_ends[0], DeviceKind::pipe},
      {socket_ends[0], DeviceKind::pipe},
      {folder_descriptor, DeviceKind::unknown},
      {closed, DeviceKind::unknown},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(platform_device_kind(row.descriptor), row.kind) << row.descriptor;
  }
  // The closed one is left out; both ends of each pair are included, though only one was tested.
  for (const int fd : {file, device, pipe_ends[0], pipe_ends[1], socket_ends[0],
                       socket_ends[1], folder_descriptor}) {
    close(fd);
  }
}

// fsync refuses a pipe (EINVAL), as a file system that cannot flush does.
TEST_F(PosixDevices, AFlushRefusedIsItsError) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_NE(platform_flush_file(pipe_ends[1]), 0);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(PosixStreams, AClosedStandardStreamIsTheInvalidHandle) {
  const struct {
    int descriptor;
    HandleResult (*open)();
  } streams[] = {
      {STDIN_FILENO, platform_standard_input},
      {STDOUT_FILENO, platform_standard_output},
  };
  for (const auto& stream : streams) {
    // Keeps the stream alive under another number, so that it can be put back.
    const int kept = dup(stream.descriptor);
    close(stream.descriptor);
    const auto closed = stream.open();
    // Restored before any check, because a failed one is reported on standard output, which may be
    // the stream just closed.
    dup2(kept, stream.descriptor);
    close(kept);
    EXPECT_EQ(closed.error, io_code::invalid_handle) << stream.descriptor;
    // Asked again after the restoration: the earlier failure must not stick, and the handle is the
    // descriptor's own number.
    const auto open = stream.open();
    EXPECT_EQ(open.error, 0);
    EXPECT_EQ(open.handle, stream.descriptor);
  }
}

}  // namespace
