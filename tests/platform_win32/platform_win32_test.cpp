// The Windows platform layer against the system: what the layers above take
// from it as the system's own codes and behaviour.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct PlatformWin32Test : testing::Test {
  fs::path folder;

  void SetUp() override {
    folder = make_scratch_folder(
        "platform_win32_test_" +
        std::string(
            testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { remove_folder(); }

  void remove_folder() const {
    if (!fs::exists(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(folder);
  }

  std::string path(const std::string& name) const {
    return (folder / name).string();
  }

  void write_file(const std::string& name, const std::string& bytes) const {
    write_file_bytes(path(name), bytes);
  }

  std::string file_bytes(const std::string& name) const {
    return ::file_bytes(path(name));
  }
};

TEST_F(PlatformWin32Test, FileOperationsGiveTheSystemsErrorNumbers) {
  write_file("there", "x");
  write_file("other", "y");
  EXPECT_EQ(platform_open_for_reading(path("missing")).error, 2);
  EXPECT_EQ(platform_open_for_reading(path("no folder\\file")).error, 3);
  EXPECT_EQ(
      platform_create_for_writing(path("there"), CreateMode::create_new).error,
      80);
  EXPECT_EQ(platform_delete(path("missing")), 2);
  EXPECT_EQ(platform_rename(path("there"), path("other")), 183);
  EXPECT_EQ(file_bytes("other"), "y");

  SetFileAttributesA(path("there").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform_delete(path("there")), 5);
  EXPECT_EQ(file_bytes("there"), "x");
}

TEST_F(PlatformWin32Test, AFileOpenForReadingMayBeReadButNotWritten) {
  write_file("shared", "abc");
  const auto reader = platform_open_for_reading(path("shared"));
  ASSERT_EQ(reader.error, 0);
  const auto second = platform_open_for_reading(path("shared"));
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(
      platform_create_for_writing(path("shared"), CreateMode::create_or_empty)
          .error,
      32);
  EXPECT_EQ(platform_delete(path("shared")), 32);
  EXPECT_EQ(platform_close(second.handle), 0);
  EXPECT_EQ(platform_close(reader.handle), 0);
}

TEST_F(PlatformWin32Test, WritingEmptiesTheFileAndTakesMoreThanOneBlock) {
  write_file("out", "old contents");
  const auto writer =
      platform_create_for_writing(path("out"), CreateMode::create_or_empty);
  ASSERT_EQ(writer.error, 0);
  EXPECT_EQ(platform_device_kind(writer.handle), DeviceKind::disk);
  const std::string bytes(300, 'w');
  const auto written =
      platform_write(writer.handle, bytes.data(), bytes.size());
  EXPECT_EQ(written.count, 300u);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(platform_close(writer.handle), 0);
  EXPECT_EQ(file_bytes("out"), bytes);
}

TEST_F(PlatformWin32Test, ABrokenPipeIsTheEndOfInput) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const auto reader = reinterpret_cast<PlatformHandle>(read_end);
  const auto writer = reinterpret_cast<PlatformHandle>(write_end);
  EXPECT_EQ(platform_device_kind(reader), DeviceKind::pipe);
  EXPECT_EQ(platform_write(writer, "ab", 2).error, 0);
  EXPECT_EQ(platform_close(writer), 0);

  char bytes[platform_block_limit];
  const auto first = platform_read(reader, bytes, sizeof bytes);
  EXPECT_EQ(first.count, 2u);
  EXPECT_EQ(first.error, 0);
  const auto second = platform_read(reader, bytes, sizeof bytes);
  EXPECT_EQ(second.count, 0u);
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(platform_close(reader), 0);
}

TEST_F(PlatformWin32Test, TheFolderSearchYieldsOnlyWhatTheFilterAdmits) {
  for (const char* name :
       {"plain.dpr", "locked.dpr", "secret.dpr", "kernel.dpr", "notes.txt"}) {
    write_file(name, "x");
  }
  fs::create_directory(folder / "folder.dpr");
  SetFileAttributesA(path("locked.dpr").c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(path("secret.dpr").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(path("kernel.dpr").c_str(), FILE_ATTRIBUTE_SYSTEM);

  FolderSearch search{};
  FolderEntry entry{};
  std::set<std::string> found;
  auto status = platform_find_first(path("*.dpr"), file_attribute::archive,
                                    search, entry);
  while (status == 0) {
    found.insert(entry.name);
    status = platform_find_next(search, entry);
  }
  platform_find_close(search);
  EXPECT_EQ(status, 18);
  EXPECT_EQ(found, (std::set<std::string>{"locked.dpr", "plain.dpr"}));

  EXPECT_EQ(platform_find_first(path("*.none"), file_attribute::archive, search,
                                entry),
            2);
  EXPECT_EQ(platform_find_first(path("secret.dpr"), file_attribute::archive,
                                search, entry),
            18);
}

TEST(PlatformWin32, TheProgramKnowsItsFileAndWhereItIsLoaded) {
  EXPECT_TRUE(platform_program_path().ends_with("\\platform_win32_tests.exe"))
      << platform_program_path();
  EXPECT_EQ(platform_load_address(),
            reinterpret_cast<CodeAddress>(GetModuleHandleA(nullptr)));
}

}  // namespace
