// srcpatch on Linux in a folder that other programs use meanwhile: a save
// made while a source is converted is never lost, "out.txt" is srcpatch's
// own until its rename, and no converted file is more open than its source.
// Each run is a whole run of the program, in a child process, on the real
// platform; the other program acts inside the C library's calls, linked in
// place of the system's (-Wl,--wrap), at the moment a case names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "converter.h"
#include "program_frame.h"
#include "scratch_folder.h"

extern "C" ssize_t __real_read(int, void*, size_t);
extern "C" int __real_lstat(const char*, struct stat*);
extern "C" int __real_fsync(int);
extern "C" int __real_fcntl(int, int, ...);

namespace {

// Where the other program comes in.
enum class Moment {
  never,
  at_open,     // before the first block of the source is read
  mid_read,    // before its second block
  at_flush,    // while "out.txt" is flushed to the disk
  at_delete,   // at the look at the source that its delete begins with
  lstat_fails  // the search's look at the source fails
};

Moment moment = Moment::never;
std::function<void()> other_program;
ino_t source_inode = 0;
int source_reads = 0;
int source_looks = 0;
bool leases_refused = false;

constexpr const char* source_name = "big.dpr";

void act(Moment now) {
  if (moment != now) return;
  moment = Moment::never;
  other_program();
}

bool is_source(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && status.st_ino == source_inode;
}

}  // namespace

extern "C" ssize_t __wrap_read(int fd, void* bytes, size_t size) {
  if (moment != Moment::never && is_source(fd)) {
    ++source_reads;
    act(source_reads == 1 ? Moment::at_open : Moment::mid_read);
  }
  return __real_read(fd, bytes, size);
}

// The search looks at the source first, its delete next.
extern "C" int __wrap_lstat(const char* name, struct stat* status) {
  if (moment != Moment::never && std::string(name) == source_name) {
    ++source_looks;
    if (source_looks == 1 && moment == Moment::lstat_fails) {
      errno = EIO;
      return -1;
    }
    if (source_looks == 2) act(Moment::at_delete);
  }
  return __real_lstat(name, status);
}

extern "C" int __wrap_fsync(int fd) {
  act(Moment::at_flush);
  return __real_fsync(fd);
}

// As a file system without leases answers.
extern "C" int __wrap_fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const long argument = va_arg(arguments, long);
  va_end(arguments);
  if (command == F_SETLEASE && argument != F_UNLCK && leases_refused) {
    errno = EINVAL;
    return -1;
  }
  return __real_fcntl(fd, command, argument);
}

namespace {

namespace fs = std::filesystem;

// A source of many blocks, so that its read has a middle.
std::string big_source() {
  std::string text = "program Big;\r\nbegin\r\n";
  for (int i = 0; i < 200; ++i) text += "  writeln('line');\r\n";
  return text + "end.\r\n";
}

const std::string saved_text =
    "program Big;\r\n{ today's work }\r\nbegin\r\nend.\r\n";

void close_all_but(int kept) {
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
    if (fd != kept) close(fd);
  }
}

// Another program writes the file over in place, as `cat new > name` does:
// where srcpatch holds a lease, its open waits (it is let in when srcpatch
// ends), and the call goes on once the open has come to the lease. The
// writer is a process of its own, which the test waits for.
void write_in_place(const std::string& name, const std::string& bytes) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  if (fork() == 0) {
    // None of srcpatch's descriptors, which would keep its lease.
    close_all_but(ready[1]);
    int fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK) {
      (void)!write(ready[1], "w", 1);
      fd = open(name.c_str(), O_WRONLY | O_TRUNC);
    }
    (void)!write(fd, bytes.data(), bytes.size());
    close(fd);
    (void)!write(ready[1], "d", 1);
    _exit(0);
  }
  char seen;
  (void)!__real_read(ready[0], &seen, 1);
  close(ready[0]);
  close(ready[1]);
}

// Another program saves by rename, as editors do.
void save_by_rename(const std::string& name, const std::string& bytes) {
  write_file_bytes(".save.tmp", bytes);
  ASSERT_EQ(rename(".save.tmp", name.c_str()), 0);
}

struct RunResult {
  int exit_code = -1;
  std::string report;
};

struct SharedFolder : ScratchFolderTest {
  fs::path report_file;

  void SetUp() override {
    ScratchFolderTest::SetUp();
    report_file = folder.string() + ".report";
    // The writers that a run leaves waiting are the test's to wait for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  void TearDown() override {
    fs::remove(report_file);
    ScratchFolderTest::TearDown();
  }

  // A whole run of srcpatch in the folder, in a child process; then every
  // writer it left waiting has done its work.
  RunResult run(
      Moment when, std::function<void()> other = [] {}) {
    struct stat status {};
    stat(path(source_name).c_str(), &status);
    const pid_t child = fork();
    if (child == 0) {
      source_inode = status.st_ino;
      moment = when;
      other_program = std::move(other);
      const int report = open(report_file.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(report, STDERR_FILENO);
      if (chdir(folder.c_str()) != 0) _exit(99);
      runtime::run_program(runtime::ProgramKind::windowless, run_srcpatch);
    }
    RunResult result;
    int exit_status = 0;
    waitpid(child, &exit_status, 0);
    result.exit_code = WIFEXITED(exit_status) ? WEXITSTATUS(exit_status) : -1;
    while (wait(nullptr) > 0) {
    }
    result.report = ::file_bytes(report_file);
    return result;
  }

  // Whether the folder's file system gives leases; where it does not, the
  // rows that rely on them are left out, and the others still run.
  bool leases_given() {
    write_file("probe", "");
    const int fd = open(path("probe").c_str(), O_RDONLY);
    const bool given = __real_fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    close(fd);
    fs::remove(path("probe"));
    if (!given) std::cout << "no leases here: the rows with leases skipped\n";
    return given;
  }

  void expect_stopped_with_32(const RunResult& result) {
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.report.find("I/O error 32."), std::string::npos)
        << result.report;
    EXPECT_TRUE(fs::exists(path("out.txt")));
  }
};

struct SaveCase {
  const char* name;
  Moment moment;
  bool in_place;
  bool leases;
};

TEST_F(SharedFolder, ASaveDuringTheConversionIsNeverLost) {
  const SaveCase cases[] = {
      {"in place at the open", Moment::at_open, true, true},
      {"in place mid-read", Moment::mid_read, true, true},
      {"in place at the delete", Moment::at_delete, true, true},
      {"by rename at the open", Moment::at_open, false, true},
      {"by rename mid-read", Moment::mid_read, false, true},
      {"by rename at the delete", Moment::at_delete, false, true},
      {"in place at the open, no leases", Moment::at_open, true, false},
      {"in place mid-read, no leases", Moment::mid_read, true, false},
      {"in place at the delete, no leases", Moment::at_delete, true, false},
      {"by rename at the delete, no leases", Moment::at_delete, false, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.leases && !leases_given()) continue;
    write_file(source_name, big_source());
    leases_refused = !row.leases;
    const auto result = run(row.moment, [&] {
      if (row.in_place) {
        write_in_place(source_name, saved_text);
      } else {
        save_by_rename(source_name, saved_text);
      }
    });
    leases_refused = false;
    expect_stopped_with_32(result);
    EXPECT_EQ(file_bytes(source_name), saved_text);
    TearDown();
    SetUp();
  }
}

TEST_F(SharedFolder, OutTxtWrittenByAnotherProgramStopsTheRun) {
  const struct {
    const char* name;
    Moment moment;
    bool leases;
  } cases[] = {
      {"mid-read", Moment::mid_read, true},
      {"at its flush", Moment::at_flush, true},
      {"at its flush, no leases", Moment::at_flush, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.leases && !leases_given()) continue;
    write_file(source_name, big_source());
    leases_refused = !row.leases;
    const auto result =
        run(row.moment, [] { write_in_place("out.txt", "my results\n"); });
    leases_refused = false;
    expect_stopped_with_32(result);
    EXPECT_EQ(file_bytes(source_name), big_source());
    TearDown();
    SetUp();
  }
}

// A reader of "out.txt" waits for its rename, then reads the conversion
// under the source's name; the run goes on.
TEST_F(SharedFolder, AReaderOfOutTxtDoesNotStopTheRun) {
  write_file(source_name, big_source());
  const auto result = run(Moment::mid_read, [] {
    // A reader's open breaks the lease as a reader: it waits, and is let in.
    if (open("out.txt", O_RDONLY | O_NONBLOCK) >= 0 || errno != EWOULDBLOCK) {
      _exit(98);
    }
    if (fork() == 0) {
      close_all_but(-1);
      _exit(open("out.txt", O_RDONLY) < 0 ? 1 : 0);
    }
  });
  EXPECT_EQ(result.exit_code, 0) << result.report;
  EXPECT_FALSE(fs::exists(path("out.txt")));
  EXPECT_NE(file_bytes(source_name).find("readln"), std::string::npos);
}

TEST_F(SharedFolder, ALookThatFailsIsTheSearchsFailure) {
  write_file(source_name, big_source());
  const auto result = run(Moment::lstat_fails);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.report.find("I/O error 31."), std::string::npos)
      << result.report;
  EXPECT_EQ(file_bytes(source_name), big_source());
}

// The other name of a source keeps the old text, as a stream editor's edit
// in place leaves it: the converted file is a new file.
TEST_F(SharedFolder, AHardLinkKeepsTheOldText) {
  write_file(source_name, big_source());
  fs::create_hard_link(path(source_name), path("big.keep"));
  const auto result = run(Moment::never);
  EXPECT_EQ(result.exit_code, 0) << result.report;
  EXPECT_EQ(file_bytes("big.keep"), big_source());
  EXPECT_NE(file_bytes(source_name), big_source());
  EXPECT_EQ(fs::hard_link_count(path(source_name)), 1u);
}

// The special bits come after the last byte: mid-read, "out.txt" has none.
TEST_F(SharedFolder, SpecialBitsComeLast) {
  write_file(source_name, big_source());
  fs::permissions(path(source_name), static_cast<fs::perms>(06755));
  // The system keeps a set-group bit only for a group of the user's.
  struct stat source {};
  stat(path(source_name).c_str(), &source);
  const mode_t source_mode = source.st_mode & 07777;
  ASSERT_NE(source_mode & S_ISUID, 0u);
  mode_t mode_while_written = 0;
  const std::string scratch = path("out.txt");
  int seen[2];
  ASSERT_EQ(pipe(seen), 0);
  const auto result = run(Moment::mid_read, [&] {
    struct stat status {};
    __real_lstat(scratch.c_str(), &status);
    mode_while_written = status.st_mode & 07777;
    (void)!write(seen[1], &mode_while_written, sizeof mode_while_written);
  });
  close(seen[1]);
  (void)!__real_read(seen[0], &mode_while_written, sizeof mode_while_written);
  close(seen[0]);
  EXPECT_EQ(result.exit_code, 0) << result.report;
  EXPECT_EQ(mode_while_written, 0755u);
  struct stat status {};
  stat(path(source_name).c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, source_mode);
}

// The access list in the form the system keeps it: its version, then for
// each entry a tag, its rights and the user or group it names.
std::string access_list(std::uint32_t shut_out_user) {
  struct Entry {
    std::uint16_t tag;
    std::uint16_t rights;
    std::uint32_t id;
  };
  constexpr std::uint32_t version = 2;
  constexpr std::uint32_t none = 0xffffffff;
  const Entry entries[] = {
      {0x01, 6, none},           // the owner: rw
      {0x02, 0, shut_out_user},  // the named user: nothing
      {0x04, 4, none},           // the group: r
      {0x10, 4, none},           // the mask: r
      {0x20, 4, none},           // all others: r
  };
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  for (const auto& entry : entries) {
    bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  return bytes;
}

TEST_F(SharedFolder, AnAccessListIsCarriedOver) {
  write_file(source_name, big_source());
  const auto list = access_list(12345);
  const char* attribute = "system.posix_acl_access";
  if (setxattr(path(source_name).c_str(), attribute, list.data(), list.size(),
               0) != 0) {
    GTEST_SKIP() << "no access lists on this file system: "
                 << std::strerror(errno);
  }
  ASSERT_EQ(setxattr(path(source_name).c_str(), "user.origin", "kept", 4, 0),
            0);
  const auto result = run(Moment::never);
  EXPECT_EQ(result.exit_code, 0) << result.report;
  std::string carried(64, '\0');
  const auto size = getxattr(path(source_name).c_str(), attribute,
                             carried.data(), carried.size());
  ASSERT_GT(size, 0) << std::strerror(errno);
  carried.resize(static_cast<std::size_t>(size));
  EXPECT_EQ(carried, list);
  std::string origin(8, '\0');
  EXPECT_EQ(getxattr(path(source_name).c_str(), "user.origin", origin.data(),
                     origin.size()),
            4);
  EXPECT_EQ(origin.substr(0, 4), "kept");
}

}  // namespace
