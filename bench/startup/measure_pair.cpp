// Runs a program and its baseline in turns, each with the same file as its
// standard input and standard output to /dev/null, and prints the medians
// of their wall times from exec to exit and of their peak memory, with the
// ratios of ours to the baseline's.
//
//   measure_pair NAME RUNS INPUT PROGRAM [ARGUMENTS] -- BASELINE [ARGUMENTS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

// Peak memory hardly varies from run to run; a few runs give its median.
constexpr int memory_runs = 5;

double microseconds_of_run(char** command, const char* input) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child;
  if (posix_spawn(&child, command[0], &files, nullptr, command, environ) != 0) {
    std::perror(command[0]);
    std::exit(1);
  }
  int status;
  waitpid(child, &status, 0);
  const std::chrono::duration<double, std::micro> taken =
      std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&files);
  return taken.count();
}

long high_water_mark_kib(pid_t process) {
  const std::string path = "/proc/" + std::to_string(process) + "/status";
  std::FILE* status = std::fopen(path.c_str(), "r");
  if (status == nullptr) return 0;
  long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// The peak resident memory of a run, read from the process just before it
// exits: the rusage of a spawned child would also count the memory of the
// process that spawned it, which the child's maximum inherits at exec.
long peak_kib_of_run(char** command, const char* input) {
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    dup2(open(input, O_RDONLY), 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    execv(command[0], command);
    _exit(127);
  }
  long peak = 0;
  int status;
  waitpid(child, &status, 0);  // stopped at the exec
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    int signal = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = high_water_mark_kib(child);
      signal = 0;
    }
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  return peak;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) return 2;
  const std::string_view name = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  const char* input = argv[3];
  char** ours = argv + 4;
  char** separator = std::find(ours, argv + argc, std::string_view("--"));
  if (separator == argv + argc) return 2;
  *separator = nullptr;
  char** baseline = separator + 1;

  std::vector<double> our_times, baseline_times;
  for (int i = 0; i < runs; ++i) {
    our_times.push_back(microseconds_of_run(ours, input));
    baseline_times.push_back(microseconds_of_run(baseline, input));
  }
  std::vector<long> our_peaks, baseline_peaks;
  for (int i = 0; i < memory_runs; ++i) {
    our_peaks.push_back(peak_kib_of_run(ours, input));
    baseline_peaks.push_back(peak_kib_of_run(baseline, input));
  }
  const double our_time = median(our_times);
  const double baseline_time = median(baseline_times);
  const long our_peak = median(our_peaks);
  const long baseline_peak = median(baseline_peaks);
  std::printf(
      "%-10.*s %8.0f %8.0f %6.2fx %8ld %8ld %6.2fx",
      static_cast<int>(name.size()), name.data(), our_time, baseline_time,
      our_time / baseline_time, our_peak, baseline_peak,
      static_cast<double>(our_peak) / static_cast<double>(baseline_peak));
}
