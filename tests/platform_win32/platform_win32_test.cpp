// What only the Windows platform layer has: pipes that break, and the
// program's own file. The codes and file rules it shares with every layer
// are the platform contract's (tests/platform).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform.h"
#include "test_files.h"

using namespace runtime;

namespace {

namespace fs = std::filesystem;

// Runs the platform calls on real Windows handles and on the test program's own module. The pipe
// test gets raw handles from CreatePipe, converts them to PlatformHandle and closes both ends
// through the layer. The fixture makes a scratch folder named after the running test before the
// body and removes it afterwards, and its helpers resolve names inside that folder.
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
      // Windows refuses to delete a read-only file, which would make remove_all throw, so the
      // attributes are reset first.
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
    // The leading :: is needed: the plain name would find this member and recurse without end.
    return ::file_bytes(path(name));
  }
};

TEST_F(PlatformWin32Test, ABrokenPipeIsTheEndOfInput) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const auto reader = reinterpret_cast<PlatformHandle>(read_end);
  const auto writer = reinterpret_cast<PlatformHandle>(write_end);
  EXPECT_EQ(platform_device_kind(reader), DeviceKind::pipe);
  EXPECT_EQ(platform_write(writer, "ab", 2).error, 0);
  // With a writer still open the second read would block on the empty pipe. The two bytes already
  // written outlive the close.
  EXPECT_EQ(platform_close(writer), 0);

  char bytes[platform_block_limit];
  const auto first = platform_read(reader, bytes, sizeof bytes);
  EXPECT_EQ(first.count, 2u);
  EXPECT_EQ(first.error, 0);
  // Windows reports a broken pipe here, which the layer has to turn into count 0 with error 0.
  const auto second = platform_read(reader, bytes, sizeof bytes);
  EXPECT_EQ(second.count, 0u);
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(platform_close(reader), 0);
}

TEST(PlatformWin32, TheProgramKnowsItsFileAndWhereItIsLoaded) {
  EXPECT_TRUE(platform_program_path().ends_with("\\platform_win32_tests.exe"))
      << platform_program_path();
  EXPECT_EQ(platform_load_address(),
            reinterpret_cast<CodeAddress>(GetModuleHandleA(nullptr)));
}

}  // namespace
