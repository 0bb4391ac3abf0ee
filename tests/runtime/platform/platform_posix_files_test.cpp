// The POSIX platform layer on the system itself: the system's code for each
// error the layer can meet, folder searches that give their handles back or
// fail (a name gone before it could be looked at is no entry), and what it
// must do that Linux file systems do not all offer: a rename that never
// replaces a file, on file systems without the no-replace flag or without
// hard links, a refusal of files that another program holds open for
// writing and of names that are no longer the file the search found, files
// given their source's access, and standard streams kept from the files a
// program opens. Each error is caused in a child process of its own, which
// ends with the code as its exit status; as root the child first becomes an
// ordinary user, since root is let through where the error would arise.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform.h"
#include "scratch_folder.h"

using namespace runtime;

namespace {

// What the file system of the test is made to lack.
bool lacks_no_replace = false;
bool lacks_hard_links = false;
// A name that unlink refuses, as a file system may after a link.
std::string undeletable;
// What fsync answers instead of syncing, or 0.
int fsync_error = 0;
// Whether reading a folder fails, as a failing disk does.
bool listing_fails = false;
// What opening a folder answers instead, or 0.
int opendir_error = 0;
// A name that lstat refuses, and with what.
std::string refused_lstat_name;
int lstat_error = 0;

}  // namespace

// Linked in place of the C library's own (-Wl,--wrap), so that a test can
// answer as such file systems do.
extern "C" int __real_renameat2(int, const char*, int, const char*, unsigned);
extern "C" int __real_link(const char*, const char*);
extern "C" int __real_unlink(const char*);
extern "C" int __real_fsync(int);
extern "C" dirent* __real_readdir(DIR*);
extern "C" DIR* __real_opendir(const char*);
extern "C" int __real_lstat(const char*, struct stat*);

extern "C" int __wrap_renameat2(int old_folder, const char* old_name,
                                int new_folder, const char* new_name,
                                unsigned flags) {
  if (lacks_no_replace && (flags & RENAME_NOREPLACE) != 0) {
    errno = EINVAL;
    return -1;
  }
  return __real_renameat2(old_folder, old_name, new_folder, new_name, flags);
}

extern "C" int __wrap_link(const char* old_name, const char* new_name) {
  if (lacks_hard_links) {
    errno = EPERM;
    return -1;
  }
  return __real_link(old_name, new_name);
}

extern "C" int __wrap_fsync(int fd) {
  if (fsync_error != 0) {
    errno = fsync_error;
    return -1;
  }
  return __real_fsync(fd);
}

extern "C" dirent* __wrap_readdir(DIR* folder) {
  if (listing_fails) {
    errno = EIO;
    return nullptr;
  }
  return __real_readdir(folder);
}

extern "C" DIR* __wrap_opendir(const char* name) {
  if (opendir_error != 0) {
    errno = opendir_error;
    return nullptr;
  }
  return __real_opendir(name);
}

extern "C" int __wrap_lstat(const char* name, struct stat* status) {
  if (lstat_error != 0 && name == refused_lstat_name) {
    errno = lstat_error;
    return -1;
  }
  return __real_lstat(name, status);
}

extern "C" int __wrap_unlink(const char* name) {
  if (name == undeletable) {
    errno = EACCES;
    return -1;
  }
  return __real_unlink(name);
}

namespace {

namespace fs = std::filesystem;

constexpr uid_t ordinary_user = 65534;
constexpr std::int32_t sharing_violation = 32;
constexpr std::int32_t already_exists = 183;

struct PlatformPosixTest : ScratchFolderTest {
  void TearDown() override {
    lacks_no_replace = false;
    lacks_hard_links = false;
    undeletable.clear();
    fsync_error = 0;
    listing_fails = false;
    opendir_error = 0;
    refused_lstat_name.clear();
    lstat_error = 0;
    ScratchFolderTest::TearDown();
  }
};

using PosixFolderSearch = PlatformPosixTest;
using PosixRename = PlatformPosixTest;

// The code the action gives, as an ordinary user in a child process.
std::int32_t code_in_child(const std::function<std::int32_t()>& action) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 &&
        setresuid(ordinary_user, ordinary_user, ordinary_user) != 0) {
      _exit(255);
    }
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::int32_t open_error(const std::string& name) {
  return platform_open_for_reading(name).error;
}

std::int32_t create_error(const std::string& name, CreateMode mode) {
  return platform_create_for_writing(name, mode).error;
}

std::int32_t write_error(PlatformHandle handle) {
  return platform_write(handle, "x", 1).error;
}

TEST_F(PlatformPosixTest, EveryErrorHasItsSystemCode) {
  write_file_bytes(path("file"), "x");
  write_file_bytes(path("locked"), "x");
  fs::permissions(path("locked"), fs::perms::none);
  fs::create_directory(path("shared"));
  fs::permissions(path("shared"), fs::perms::all | fs::perms::sticky_bit);
  write_file_bytes(path("shared/theirs"), "x");
  const bool as_root = geteuid() == 0;

  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path("socket").c_str(),
               sizeof address.sun_path - 1);
  ASSERT_EQ(
      bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);

  const struct {
    const char* error;
    std::int32_t code;
    std::function<std::int32_t()> action;
  } cases[] = {
      {"ENOENT", 2, [&] { return open_error(path("missing")); }},
      {"ENOTDIR", 3, [&] { return open_error(path("file/inner")); }},
      {"EMFILE", 4,
       [&] {
         const rlimit few{8, 8};
         setrlimit(RLIMIT_NOFILE, &few);
         for (;;) {
           const auto opened = platform_open_for_reading(path("file"));
           if (opened.error != 0) return opened.error;
         }
       }},
      {"EACCES", 5, [&] { return open_error(path("locked")); }},
      {"EISDIR", 5,
       [&] {
         return create_error(path("shared"), CreateMode::create_or_empty);
       }},
      {"EBADF", 6, [] { return platform_close(-1); }},
      {"EEXIST", 80,
       [&] { return create_error(path("file"), CreateMode::create_new); }},
      {"ENOSPC", 112,
       [] {
         return write_error(platform_create_for_writing(
                                "/dev/full", CreateMode::create_or_empty)
                                .handle);
       }},
      // SIGXFSZ, ignored from the start on, would end the process instead.
      {"EFBIG", 223,
       [&] {
         platform_install_fault_handler([](Fault, CodeAddress) {});
         const rlimit one_byte{1, 1};
         setrlimit(RLIMIT_FSIZE, &one_byte);
         const auto made = platform_create_for_writing(path("shared/large"),
                                                       CreateMode::create_new);
         return platform_write(made.handle, "xx", 2).error;
       }},
      {"ENAMETOOLONG", 206,
       [&] { return open_error(path(std::string(300, 'n'))); }},
      {"EPIPE", 232,
       [] {
         signal(SIGPIPE, SIG_IGN);
         int ends[2];
         if (pipe(ends) != 0) return 255;
         close(ends[0]);
         return write_error(ends[1]);
       }},
      {"ENXIO, no row of its own", 31,
       [&] { return open_error(path("socket")); }},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(code_in_child(row.action), row.code) << row.error;
  }
  // A file of another owner in a folder only owners may delete from.
  if (as_root) {
    EXPECT_EQ(
        code_in_child([&] { return platform_delete(path("shared/theirs")); }),
        5)
        << "EPERM";
  }
  close(socket_fd);
}

std::size_t open_descriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(PlatformPosixTest, FolderSearchesGiveTheirHandlesBack) {
  write_file_bytes(path("a.dpr"), "");
  write_file_bytes(path("b.dpr"), "");
  const auto previous = fs::current_path();
  fs::current_path(folder);
  const auto before = open_descriptors();

  FolderSearch search{};
  FolderEntry entry{};
  EXPECT_EQ(
      platform_find_first("*.txt", file_attribute::archive, search, entry), 18);
  EXPECT_EQ(open_descriptors(), before);

  ASSERT_EQ(
      platform_find_first("*.DPR", file_attribute::archive, search, entry), 0);
  EXPECT_EQ(platform_find_next(search, entry), 0);
  EXPECT_EQ(platform_find_next(search, entry), 18);
  platform_find_close(search);
  EXPECT_EQ(search.handle, 0);
  platform_find_close(search);  // a search already closed is left alone
  EXPECT_EQ(open_descriptors(), before);
  fs::current_path(previous);
}

// A folder that cannot be listed, and a listing that fails part-way, are no
// search that found nothing.
TEST_F(PlatformPosixTest, ASearchThatCannotLookFails) {
  write_file_bytes(path("a.dpr"), "");
  write_file_bytes(path("b.dpr"), "");
  fs::create_directory(path("unlisted"));
  fs::permissions(path("unlisted"), fs::perms::owner_write |
                                        fs::perms::owner_exec |
                                        fs::perms::others_exec);
  const auto previous = fs::current_path();
  FolderSearch search{};
  FolderEntry entry{};

  fs::current_path(path("unlisted"));
  EXPECT_EQ(code_in_child([&] {
              return platform_find_first("*.dpr", file_attribute::archive,
                                         search, entry);
            }),
            5);

  fs::current_path(folder);
  const auto before = open_descriptors();
  listing_fails = true;
  EXPECT_EQ(
      platform_find_first("*.dpr", file_attribute::archive, search, entry), 31);
  EXPECT_EQ(open_descriptors(), before);
  listing_fails = false;
  ASSERT_EQ(
      platform_find_first("*.dpr", file_attribute::archive, search, entry), 0);
  listing_fails = true;
  EXPECT_EQ(platform_find_next(search, entry), 31);
  platform_find_close(search);
  fs::current_path(previous);
}

// Hidden: a name that begins with "."; system: neither a regular file nor a
// folder; read-only: no write permission for the owner.
TEST_F(PlatformPosixTest, FolderSearchReportsTheAttributes) {
  write_file_bytes(path("plain.dpr"), "");
  write_file_bytes(path("kept.dpr"), "");
  fs::permissions(path("kept.dpr"), fs::perms::owner_read);
  write_file_bytes(path(".hidden.dpr"), "");
  fs::create_directory(path("folder.dpr"));
  fs::create_symlink("plain.dpr", path("link.dpr"));
  const auto previous = fs::current_path();
  fs::current_path(folder);

  constexpr std::uint32_t every_attribute = file_attribute::hidden |
                                            file_attribute::system |
                                            file_attribute::directory;
  std::map<std::string, std::uint32_t> found;
  FolderSearch search{};
  FolderEntry entry{};
  for (auto status =
           platform_find_first("*.dpr", every_attribute, search, entry);
       status == 0; status = platform_find_next(search, entry)) {
    found[entry.name] = entry.attributes;
  }
  platform_find_close(search);
  fs::current_path(previous);

  const std::map<std::string, std::uint32_t> expected = {
      {"plain.dpr", file_attribute::archive},
      {"kept.dpr", file_attribute::archive | file_attribute::read_only},
      {".hidden.dpr", file_attribute::archive | file_attribute::hidden},
      {"folder.dpr", file_attribute::directory},
      {"link.dpr", file_attribute::system},
  };
  EXPECT_EQ(found, expected);
}

struct FileSystem {
  const char* kind;
  bool lacks_no_replace;
  bool lacks_hard_links;
};

constexpr FileSystem file_systems[] = {
    {"with the no-replace flag", false, false},
    {"without it", true, false},
    {"without it and without hard links", true, true},
};

TEST_F(PlatformPosixTest, RenameMovesAFileAndNeverReplacesOne) {
  for (const auto& system : file_systems) {
    SCOPED_TRACE(system.kind);
    lacks_no_replace = system.lacks_no_replace;
    lacks_hard_links = system.lacks_hard_links;
    write_file_bytes(path("out.txt"), "converted");
    ASSERT_EQ(platform_rename(path("out.txt"), path("a.dpr")), 0);
    EXPECT_FALSE(fs::exists(path("out.txt")));
    EXPECT_EQ(file_bytes(path("a.dpr")), "converted");

    write_file_bytes(path("out.txt"), "again");
    EXPECT_EQ(platform_rename(path("out.txt"), path("a.dpr")), already_exists);
    EXPECT_EQ(file_bytes(path("out.txt")), "again");
    EXPECT_EQ(file_bytes(path("a.dpr")), "converted");
    fs::remove(path("out.txt"));
    fs::remove(path("a.dpr"));
  }
}

// A link whose old name cannot then be unlinked is taken back: a failed
// rename leaves the folder as it was.
TEST_F(PlatformPosixTest, ARenameThatCannotUnlinkChangesNothing) {
  lacks_no_replace = true;
  write_file_bytes(path("out.txt"), "converted");
  undeletable = path("out.txt");
  EXPECT_EQ(platform_rename(path("out.txt"), path("a.dpr")), 5);
  EXPECT_EQ(file_bytes(path("out.txt")), "converted");
  EXPECT_FALSE(fs::exists(path("a.dpr")));
}

// Windows refuses such a file by its sharing rules; Linux has read leases.
// The refused open gives its descriptor back.
TEST_F(PlatformPosixTest, AFileOpenForWritingIsNotOpenedForReading) {
  write_file_bytes(path("a.dpr"), "program X;");
  const int writer = open(path("a.dpr").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  const auto before = open_descriptors();
  const auto refused = platform_open_for_reading(path("a.dpr"));
  EXPECT_EQ(refused.error, sharing_violation);
  EXPECT_EQ(open_descriptors(), before);
  close(writer);

  const auto opened = platform_open_for_reading(path("a.dpr"));
  ASSERT_EQ(opened.error, 0);
  char bytes[16];
  EXPECT_EQ(platform_read(opened.handle, bytes, sizeof bytes).count, 10u);
  EXPECT_EQ(platform_close(opened.handle), 0);
}

TEST_F(PlatformPosixTest, FlushesAFileAndItsFolder) {
  const auto created =
      platform_create_for_writing(path("out.txt"), CreateMode::create_new);
  ASSERT_EQ(created.error, 0);
  EXPECT_EQ(platform_write(created.handle, "x", 1).error, 0);
  EXPECT_EQ(platform_flush_file(created.handle), 0);
  EXPECT_EQ(platform_close(created.handle), 0);
  const auto before = open_descriptors();
  EXPECT_EQ(platform_flush_folder_of(path("out.txt")), 0);
  EXPECT_EQ(platform_flush_folder_of("/out.txt"), 0);
  EXPECT_EQ(platform_flush_folder_of(path("missing/out.txt")), 2);
  EXPECT_EQ(open_descriptors(), before);
}

// A file system that cannot sync a folder answers EINVAL: nothing is left
// to write. Any other failure is one.
TEST_F(PlatformPosixTest, AFolderThatCannotBeSyncedIsNoFailure) {
  fsync_error = EINVAL;
  EXPECT_EQ(platform_flush_folder_of(path("out.txt")), 0);
  fsync_error = EIO;
  EXPECT_EQ(platform_flush_folder_of(path("out.txt")), 31);
  fsync_error = ENOSPC;
  EXPECT_EQ(platform_flush_folder_of(path("out.txt")), 112);
}

// With standard input closed, a file opened is descriptor 0, which is as
// good as any other, and is held to the same rule.
TEST_F(PlatformPosixTest, DescriptorZeroIsAFileLikeAnyOther) {
  write_file_bytes(path("a.dpr"), "x");
  write_file_bytes(path("held.dpr"), "x");
  const int writer = open(path("held.dpr").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  // In a child of the same user, who may take leases on the file.
  const auto code_with_input_closed = [&](const std::function<int()>& action) {
    const pid_t child = fork();
    if (child == 0) {
      close(STDIN_FILENO);
      _exit(action());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto opened_as_zero = [&](const char* name) {
    const auto opened = platform_open_for_reading(path(name));
    return opened.error != 0 ? opened.error : opened.handle == 0 ? 0 : 99;
  };
  EXPECT_EQ(code_with_input_closed([&] { return opened_as_zero("a.dpr"); }), 0);
  EXPECT_EQ(code_with_input_closed([&] { return opened_as_zero("held.dpr"); }),
            sharing_violation);
  EXPECT_EQ(code_with_input_closed(
                [&] { return platform_flush_folder_of(path("a.dpr")); }),
            0);
  close(writer);
}

// A file made for writing may be read and written by all whom the umask
// lets, as any other program makes it; one made anew is its owner's alone
// until it is given the access of another.
TEST_F(PlatformPosixTest, AFileMadeForWritingHasTheUsualPermissions) {
  const mode_t mask = umask(022);
  for (const auto mode :
       {CreateMode::create_or_empty, CreateMode::create_new}) {
    const auto made = platform_create_for_writing(path("out.txt"), mode);
    ASSERT_EQ(made.error, 0);
    EXPECT_EQ(platform_close(made.handle), 0);
    struct stat status;
    ASSERT_EQ(stat(path("out.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777,
              mode == CreateMode::create_new ? 0600u : 0644u);
    fs::remove(path("out.txt"));
  }
  umask(mask);
}

struct Access {
  mode_t mode;
  uid_t owner;
  gid_t group;
};

Access access_of(const std::string& name) {
  struct stat status {};
  stat(name.c_str(), &status);
  return {status.st_mode & 07777, status.st_uid, status.st_gid};
}

// The access that out.txt, made anew in the folder, is given from the
// source.
Access copied_access(const std::string& source, const std::string& folder) {
  const auto model = platform_open_for_reading(source);
  const auto made =
      platform_create_for_writing(folder + "/out.txt", CreateMode::create_new);
  EXPECT_EQ(model.error, 0);
  EXPECT_EQ(made.error, 0);
  EXPECT_EQ(platform_copy_access(model.handle, made.handle), 0);
  platform_close(model.handle);
  platform_close(made.handle);
  const Access copied = access_of(folder + "/out.txt");
  fs::remove(folder + "/out.txt");
  return copied;
}

// Whatever the umask, and in a folder that hands its group down.
TEST_F(PlatformPosixTest, AFileIsGivenItsModelsAccess) {
  const mode_t mask = umask(022);
  fs::create_directory(path("handed_down"));
  const gid_t other_group = getegid() == 0 ? 4242 : getegid();
  ASSERT_EQ(
      chown(path("handed_down").c_str(), static_cast<uid_t>(-1), other_group),
      0);
  chmod(path("handed_down").c_str(), 02777);
  for (const std::string& at : {path(""), path("handed_down")}) {
    for (const mode_t mode : {0600, 0640, 0700, 0644, 0444, 0666}) {
      SCOPED_TRACE(at + ", mode " + std::to_string(mode));
      write_file_bytes(at + "/a.dpr", "x");
      chmod((at + "/a.dpr").c_str(), mode);
      const Access source = access_of(at + "/a.dpr");
      const Access copied = copied_access(at + "/a.dpr", at);
      EXPECT_EQ(copied.mode, mode);
      EXPECT_EQ(copied.owner, source.owner);
      EXPECT_EQ(copied.group, source.group);
      fs::remove(at + "/a.dpr");
    }
  }
  umask(mask);
}

// Root gives the copy the source's owner and group. A user who may not gives
// the group that the copy keeps no more than all other users have.
TEST_F(PlatformPosixTest, AsRootTheOwnerAndGroupAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  write_file_bytes(path("theirs.dpr"), "x");
  ASSERT_EQ(chown(path("theirs.dpr").c_str(), 4243, 4244), 0);
  chmod(path("theirs.dpr").c_str(), 0640);
  const Access theirs = copied_access(path("theirs.dpr"), path(""));
  EXPECT_EQ(theirs.mode, 0640u);
  EXPECT_EQ(theirs.owner, 4243u);
  EXPECT_EQ(theirs.group, 4244u);

  fs::create_directory(path("shared"));
  fs::permissions(path("shared"), fs::perms::all | fs::perms::sticky_bit);
  write_file_bytes(path("shared/roots.dpr"), "x");
  chmod(path("shared/roots.dpr").c_str(), 0664);
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 ||
        setresgid(ordinary_user, ordinary_user, ordinary_user) != 0 ||
        setresuid(ordinary_user, ordinary_user, ordinary_user) != 0) {
      _exit(1);
    }
    const Access copied =
        copied_access(path("shared/roots.dpr"), path("shared"));
    _exit(copied.mode == 0644 && copied.owner == ordinary_user &&
                  copied.group == ordinary_user
              ? 0
              : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The name the search found is replaced before it is opened: by a link to
// another file, a FIFO that no one writes, a folder. Each is refused at once
// with access denied, and nothing is left open.
TEST_F(PlatformPosixTest, WhatTheSearchFoundIsWhatIsOpened) {
  write_file_bytes(path("key"), "secret");
  const auto previous = fs::current_path();
  fs::current_path(folder);
  const std::function<void()> replacements[] = {
      [] { fs::create_symlink("key", "a.dpr"); },
      [] { mkfifo("a.dpr", 0644); },
      [] { fs::create_directory("a.dpr"); },
  };
  for (const auto& replace : replacements) {
    write_file_bytes("a.dpr", "program A;");
    FolderSearch search{};
    FolderEntry entry{};
    ASSERT_EQ(
        platform_find_first("*.dpr", file_attribute::archive, search, entry),
        0);
    platform_find_close(search);
    ASSERT_EQ(entry.name, "a.dpr");
    fs::remove(entry.name);
    replace();
    // In a child first, which a FIFO that waits for a writer cannot hold.
    const auto refused = code_in_child([&] {
      alarm(10);
      return open_error(entry.name);
    });
    EXPECT_EQ(refused, 5);
    if (refused == 5) {
      const auto before = open_descriptors();
      EXPECT_EQ(open_error(entry.name), 5);
      EXPECT_EQ(open_descriptors(), before);
    }
    fs::remove(entry.name);
  }
  fs::current_path(previous);
}

// Descriptors 0 to 2 closed at start are held by the null device, so that a
// file opened later is none of them; open ones are left as they are.
TEST_F(PlatformPosixTest, ClosedStandardStreamsAreGuarded) {
  write_file_bytes(path("a.dpr"), "x");
  const pid_t child = fork();
  if (child == 0) {
    close(STDIN_FILENO);
    close(STDERR_FILENO);
    const auto output = fs::read_symlink("/proc/self/fd/1");
    if (platform_guard_standard_streams() != 0) _exit(1);
    const auto opened = platform_open_for_reading(path("a.dpr"));
    const bool guarded = fs::read_symlink("/proc/self/fd/0") == "/dev/null" &&
                         fs::read_symlink("/proc/self/fd/1") == output &&
                         fs::read_symlink("/proc/self/fd/2") == "/dev/null";
    _exit(guarded && opened.handle > STDERR_FILENO ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto before = open_descriptors();
  EXPECT_EQ(platform_guard_standard_streams(), 0);
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(PosixFolderSearch, ANameGoneBeforeItsLookIsNoEntry) {
  write_file_bytes(folder / "gone.dpr", "");
  const auto kept_folder = fs::current_path();
  fs::current_path(folder);
  refused_lstat_name = "gone.dpr";
  lstat_error = ENOENT;
  FolderSearch search{};
  FolderEntry entry{};
  const auto status =
      platform_find_first("*.dpr", file_attribute::archive, search, entry);
  fs::current_path(kept_folder);
  EXPECT_NE(status, 0) << entry.name;
}

TEST_F(PosixFolderSearch, AFolderThatCannotBeListedIsItsError) {
  opendir_error = EACCES;
  FolderSearch search{};
  FolderEntry entry{};
  const auto status =
      platform_find_first("*.dpr", file_attribute::archive, search, entry);
  EXPECT_EQ(status, io_code::access_denied);
}

// Where neither a rename that keeps the new name nor a link can be made, the
// name is checked to be free first; a check that fails is that failure, and
// nothing is renamed.
TEST_F(PosixRename, AFreeNameThatCannotBeCheckedIsItsError) {
  const auto from = (folder / "out.txt").string();
  const auto to = (folder / "p.dpr").string();
  write_file_bytes(from, "converted");
  lacks_no_replace = true;
  lacks_hard_links = true;
  refused_lstat_name = to;
  lstat_error = EACCES;
  const auto code = platform_rename(from, to);
  EXPECT_EQ(code, io_code::access_denied);
  EXPECT_EQ(::file_bytes(from), "converted");
  EXPECT_FALSE(fs::exists(to));
}

}  // namespace
