// The text layer on the operating system's files, where the system itself is
// the point: a path it cannot follow, a name too long for it.
#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"
#include "text_channel.h"

using namespace runtime;

namespace {

struct TextChannelTest : ScratchFolderTest {
  TextChannel channel;

  void SetUp() override {
    ScratchFolderTest::SetUp();
    take_io_code();
  }
};

// A file standing where a folder of the path should be.
TEST_F(TextChannelTest, APathThroughAFileIsPathNotFound) {
  write_file("plain", "");
  runtime::bind(channel, path("plain") + "/file");
  open_for_writing(channel);
  EXPECT_EQ(take_io_code(), 3);
  EXPECT_EQ(channel.mode, ChannelMode::closed);
}

// The whole name is kept, so the system refuses it; a channel that cut it
// would open the file of its first 200 characters.
TEST_F(TextChannelTest, ANameTooLongIsRefusedNotCut) {
  const std::string long_name(300, 'n');
  write_file(long_name.substr(0, 200), "another file");
  runtime::bind(channel, path(long_name));
  EXPECT_EQ(channel.name, path(long_name));
  open_for_reading(channel);
  EXPECT_NE(take_io_code(), 0);
  EXPECT_EQ(channel.mode, ChannelMode::closed);
}

}  // namespace
