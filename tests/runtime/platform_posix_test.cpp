// The POSIX platform layer on a real folder, where it must do what Linux
// file systems do not all offer: a rename that never replaces a file, on
// file systems without the no-replace flag or without hard links, and a
// refusal of files that another program holds open for writing.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform.h"
#include "test_files.h"

namespace {

// What the file system of the test is made to lack.
bool lacks_no_replace = false;
bool lacks_hard_links = false;

}  // namespace

// Linked in place of the C library's own (-Wl,--wrap), so that a test can
// answer as such file systems do.
extern "C" int __real_renameat2(int, const char*, int, const char*, unsigned);
extern "C" int __real_link(const char*, const char*);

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

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t sharing_violation = 32;
constexpr std::int32_t already_exists = 183;

struct PlatformPosixTest : testing::Test {
  fs::path folder;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "platform_XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    lacks_no_replace = false;
    lacks_hard_links = false;
    fs::remove_all(folder);
  }

  std::string path(const char* name) const { return folder / name; }
};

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

// Windows refuses such a file by its sharing rules; Linux has read leases.
TEST_F(PlatformPosixTest, AFileOpenForWritingIsNotOpenedForReading) {
  write_file_bytes(path("a.dpr"), "program X;");
  const int writer = open(path("a.dpr").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  const auto refused = platform_open_for_reading(path("a.dpr"));
  EXPECT_EQ(refused.error, sharing_violation);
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
  EXPECT_EQ(platform_flush_folder_of(path("out.txt")), 0);
  EXPECT_EQ(platform_flush_folder_of(path("missing/out.txt")), 2);
}

}  // namespace
