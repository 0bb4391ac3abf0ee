// The console programs on a terminal, on a redirected file and on a full
// device: when their output reaches the platform, and what a failed write
// does. Linux only: these tests drive the programs through POSIX devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "test_files.h"

extern char** environ;

namespace {

struct Running {
  pid_t pid;
};

// Starts the program with the given descriptors as its standard input and
// output; the test's other descriptors are all close-on-exec.
Running start(const char* program, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return {pid};
}

int exit_status(Running running) {
  int status = 0;
  waitpid(running.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the program sleeps in a read of its standard input.
bool waits_for_input(Running running) {
  const auto file = "/proc/" + std::to_string(running.pid) + "/syscall";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::ifstream in(file);
    std::string call, descriptor;
    in >> call >> descriptor;
    if (call == "0" && descriptor == "0x0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Reads from the terminal until the text has arrived, or gives up after a
// generous while; gives what arrived.
std::string read_until(int terminal, const std::string& text) {
  std::string arrived;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (arrived.find(text) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char bytes[256];
    const auto count = read(terminal, bytes, sizeof bytes);
    if (count <= 0) break;
    arrived.append(bytes, static_cast<std::size_t>(count));
  }
  return arrived;
}

TEST(Console, PromptIsOnTheTerminalBeforeTheProgramWaits) {
  int controller = -1, terminal = -1;
  termios raw{};
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&controller, &terminal, nullptr, &raw, nullptr), 0);
  fcntl(controller, F_SETFD, FD_CLOEXEC);
  const auto running = start(NAMESUB_PATH, terminal, terminal);
  close(terminal);

  EXPECT_EQ(read_until(controller, "vuvedete ime: \r\n"), "vuvedete ime: \r\n");
  EXPECT_TRUE(waits_for_input(running));
  const std::string name = "Velia tarbek\n";
  ASSERT_EQ(write(controller, name.data(), name.size()),
            static_cast<ssize_t>(name.size()));
  EXPECT_EQ(read_until(controller, "lumistan\r\n"), "Velia lumistan\r\n");
  EXPECT_TRUE(waits_for_input(running));
  ASSERT_EQ(write(controller, "\n", 1), 1);
  EXPECT_EQ(exit_status(running), 0);
  close(controller);
}

TEST(Console, RedirectedOutputArrivesWholeAtTheEnd) {
  const auto folder = make_scratch_folder("console_posix_test");
  const auto path = folder / "nameedit_output";
  const int output =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  const auto running = start(NAMEEDIT_PATH, input[0], output);
  close(input[0]);
  close(output);

  ASSERT_TRUE(waits_for_input(running));
  EXPECT_EQ(file_bytes(path), "");
  close(input[1]);
  EXPECT_EQ(exit_status(running), 0);
  EXPECT_EQ(file_bytes(path), "Pelisa Doro\r\nPelisa Dorolumistana\r\n");
  remove_scratch_folder(folder);
}

TEST(Console, FullDeviceEndsTheProgramWithItsCode) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(write(input[1], "Velia tarbek\n\n", 14), 14);
  close(input[1]);
  const auto running = start(NAMESUB_PATH, input[0], full);
  close(input[0]);
  close(full);
  EXPECT_EQ(exit_status(running), 112);
}

// The output line is longer than the buffer, so a block is handed over
// before the end of the run.
TEST(Console, ClosedReaderEndsTheProgramWithTheBrokenPipeCode) {
  int input[2], output[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  close(output[0]);
  const std::string line(300, 'v');
  ASSERT_EQ(write(input[1], line.data(), line.size()),
            static_cast<ssize_t>(line.size()));
  close(input[1]);
  const auto running = start(NAMESUB_PATH, input[0], output[1]);
  close(input[0]);
  close(output[1]);
  EXPECT_EQ(exit_status(running), 232);
}

}  // namespace
