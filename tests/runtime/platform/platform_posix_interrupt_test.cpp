// The Linux layer and a control-C that comes after a read or write has
// looked for a request and before it waits in the system: read and write
// are wrapped (-Wl,--wrap) so that the request comes just there, and the
// call then waits on a pipe that nothing fills or empties. It must still
// report the request, and the wake-ups that cut it short stop once the
// request is met. Each case runs in a child, which a call that waits for
// ever cannot hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "platform.h"

using namespace runtime;

namespace {

// The descriptor whose read or write the request comes just before.
int interrupted_fd = -1;
// The descriptor whose first read a SIGALRM with no request cuts short, and
// the pipe end that fills it for the read made again.
int alarmed_fd = -1;
int alarmed_filler = -1;
int alarmed_reads = 0;

}  // namespace

extern "C" ssize_t __real_read(int, void*, size_t);
extern "C" ssize_t __real_write(int, const void*, size_t);

extern "C" ssize_t __wrap_read(int fd, void* bytes, size_t size) {
  if (fd == interrupted_fd) raise(SIGINT);
  if (fd == alarmed_fd && alarmed_reads++ == 0) {
    const itimerval once = {{0, 0}, {0, 20'000}};
    setitimer(ITIMER_REAL, &once, nullptr);
  } else if (fd == alarmed_fd) {
    __real_write(alarmed_filler, "ab", 2);
  }
  return __real_read(fd, bytes, size);
}

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
  if (fd == interrupted_fd) raise(SIGINT);
  return __real_write(fd, bytes, size);
}

namespace {

// What a child tells by its exit status.
enum Outcome {
  reported_and_quiet = 0,
  not_reported = 1,
  still_waking = 2,
  not_taken = 3,
  read_again = 4,
  not_ended = 100,
};

bool waking() {
  itimerval timer{};
  getitimer(ITIMER_REAL, &timer);
  return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0;
}

// Once the call has reported the request, no wake-up cuts the report's
// calls short; the take finds it.
int met_and_taken(TransferResult result, std::uint32_t count) {
  if (result.count != count || result.error != io_code::cancelled) {
    return not_reported;
  }
  if (waking()) return still_waking;
  return platform_take_interrupt() ? reported_and_quiet : not_taken;
}

std::array<int, 2> watched_pipe() {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) _exit(not_reported);
  platform_watch_interrupts();
  return ends;
}

int read_of_an_empty_pipe() {
  const auto ends = watched_pipe();
  interrupted_fd = ends[0];
  char bytes[16];
  return met_and_taken(platform_read(ends[0], bytes, sizeof bytes), 0);
}

int write_to_a_full_pipe() {
  const auto ends = watched_pipe();
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const char block[4096] = {};
  while (write(ends[1], block, sizeof block) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);
  interrupted_fd = ends[1];
  return met_and_taken(platform_write(ends[1], "x", 1), 0);
}

// A request that comes while the program computes, after its last read or
// write, is met by the take, which stops the wake-ups.
int request_while_computing() {
  platform_watch_interrupts();
  raise(SIGINT);
  if (!platform_take_interrupt()) return not_taken;
  return waking() ? still_waking : reported_and_quiet;
}

int read_cut_short_without_a_request() {
  const auto ends = watched_pipe();
  alarmed_fd = ends[0];
  alarmed_filler = ends[1];
  char bytes[16];
  const auto result = platform_read(ends[0], bytes, sizeof bytes);
  if (result.count != 2 || result.error != 0) return not_reported;
  return alarmed_reads == 2 ? reported_and_quiet : read_again;
}

// The child's outcome, or not_ended when it has not ended within a time far
// longer than the wake-ups' interval.
int outcome_in_child(int (*action)()) {
  const pid_t child = fork();
  if (child == 0) _exit(action());
  for (int waited_ms = 0; waited_ms < 20'000; waited_ms += 10) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : not_ended;
    }
    usleep(10'000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return not_ended;
}

TEST(PosixInterrupt, ARequestJustBeforeTheCallIsReported) {
  const struct {
    const char* name;
    int (*action)();
  } cases[] = {
      {"a read of an empty pipe", read_of_an_empty_pipe},
      {"a write to a full pipe", write_to_a_full_pipe},
      {"a request while the program computes", request_while_computing},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(outcome_in_child(row.action), reported_and_quiet) << row.name;
  }
}

// A SIGALRM that comes with no request has the read made again.
TEST(PosixInterrupt, AWakeUpWithoutARequestIsMadeAgain) {
  EXPECT_EQ(outcome_in_child(read_cut_short_without_a_request),
            reported_and_quiet);
}

}  // namespace
