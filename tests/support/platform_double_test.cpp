// What only the in-memory platform has: a search that lists a renamed file
// again, injected failures, the exit that throws. The codes and file rules
// it shares with every layer are the platform contract's
// (tests/runtime/platform).
#include "platform_double.h"

#include <gtest/gtest.h>

#include "text_channel.h"

using namespace runtime;

namespace {

struct PlatformDoubleTest : testing::Test {
  void SetUp() override {
    reset_platform_double();
    // Takes any I/O code an earlier test left, since reset_platform_double replaces only the
    // platform's own state.
    take_io_code();
  }
};

TEST_F(PlatformDoubleTest, FilesWrittenAndReadThroughChannels) {
  TextChannel channel;
  runtime::bind(channel, "a.txt");
  open_for_writing(channel);
  // With its line end the text is 202 bytes, more than one 128-byte block, so the channel cannot
  // pass it on in one piece.
  write_text(channel, std::string(200, 'x'));
  write_line_end(channel);
  close_channel(channel);
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_EQ(find_file("a.txt")->bytes, std::string(200, 'x') + "\r\n");

  open_for_reading(channel);
  EXPECT_EQ(read_long_string(channel), std::string(200, 'x'));
  close_channel(channel);
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_TRUE(platform_double.open_files.empty());
}

TEST_F(PlatformDoubleTest, StandardOutputWritesRecordedBySize) {
  open_for_writing(standard_output);
  write_text(standard_output, std::string(300, 'y'));
  close_channel(standard_output);
  EXPECT_EQ(platform_double.output, std::string(300, 'y'));
  // 300 bytes leave as two full blocks of 128 and the remaining 44.
  EXPECT_EQ(platform_double.output_writes,
            (std::vector<std::uint32_t>{128, 128, 44}));
}

TEST_F(PlatformDoubleTest, SearchFiltersAndListsARenamedFileAgain) {
  put_file("A.DPR", "");
  put_file(".hidden.dpr", "", file_attribute::archive | file_attribute::hidden);
  put_file("sub.dpr", "", file_attribute::directory);
  put_file("notes.txt", "");
  put_file("b.dpr", "", file_attribute::read_only);
  FolderSearch search{};
  FolderEntry entry;
  std::vector<std::string> listed;
  auto status =
      platform_find_first("*.dpr", file_attribute::archive, search, entry);
  while (status == 0) {
    listed.push_back(entry.name);
    // Only after the first entry: renaming at each listing of A.DPR would put it at the end again
    // and the loop would not finish.
    if (listed.size() == 1) {
      ASSERT_EQ(platform_rename("A.DPR", "x"), 0);
      ASSERT_EQ(platform_rename("x", "A.DPR"), 0);
    }
    status = platform_find_next(search, entry);
  }
  platform_find_close(search);
  // A.DPR has serial 1 and b.dpr 5; the two renames give A.DPR serial 7, so the search meets it
  // again after b.dpr. The hidden file and the directory are not admitted by the filter, while the
  // read-only file is.
  EXPECT_EQ(listed, (std::vector<std::string>{"A.DPR", "b.dpr", "A.DPR"}));
  EXPECT_NE(platform_find_first("*.pas", 0, search, entry), 0);
}

TEST_F(PlatformDoubleTest, InjectedFailuresCountTheirOwnMatches) {
  put_file("a", "");
  put_file("b", "");
  fail_call_number(3, 31);                          // third failable call
  fail_call(PlatformCall::delete_file, 5, 0, "b");  // every delete of b
  fail_call(PlatformCall::open_for_reading, 4, 2);  // second open
  EXPECT_EQ(platform_open_for_reading("a").error, 0);
  EXPECT_EQ(platform_delete("b"), 5);
  // The third failable call is also the second open, so two rules are due; the one added first
  // gives 31.
  EXPECT_EQ(platform_open_for_reading("b").error, 31);
  // This is the third open, and the rule for the second has had its turn.
  EXPECT_EQ(platform_open_for_reading("a").error, 0);
  EXPECT_EQ(platform_delete("b"), 5);
  EXPECT_EQ(platform_double.failable_calls, 5u);
}

TEST_F(PlatformDoubleTest, ExitThrowsItsCode) {
  try {
    platform_exit(7);
    FAIL() << "platform_exit returned";
  } catch (const PlatformExit& exit) {
    EXPECT_EQ(exit.code, 7);
  }
  // The exit code stays in the state after the exception is caught.
  EXPECT_EQ(platform_double.exit_code, 7);
}

}  // namespace
