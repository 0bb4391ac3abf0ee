// The text layer on real files: token rules, line reads, failure codes.
#include "text_channel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_operations.h"
#include "integer_text.h"
#include "scratch_folder.h"

using namespace runtime;

namespace {

namespace fs = std::filesystem;

struct TextChannelTest : ScratchFolderTest {
  TextChannel channel;

  void SetUp() override {
    ScratchFolderTest::SetUp();
    take_io_code();
  }
  // An open file cannot be deleted on Windows, so the channel is closed
  // first.
  void TearDown() override {
    if (channel.mode == ChannelMode::reading ||
        channel.mode == ChannelMode::writing) {
      close_channel(channel);
    }
    take_io_code();
    ScratchFolderTest::TearDown();
  }

  // A channel open for reading on a file holding the bytes.
  TextChannel& reading(const std::string& bytes) {
    write_file("input", bytes);
    runtime::bind(channel, path("input"));
    open_for_reading(channel);
    EXPECT_EQ(take_io_code(), 0);
    return channel;
  }
};

struct TokenCase {
  const char* token;
  std::optional<std::int32_t> value;
};

TEST(ParseInteger, FollowsTheTokenRules) {
  const TokenCase cases[] = {
      {"42", 42},
      {"+5", 5},
      {"-17", -17},
      {"$1F", 31},
      {"$Aa", 170},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"$7fffffff", 2147483647},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"007", 7},
      // Eight significant hexadecimal digits at most; leading zeros are free.
      {"$000000001", 1},
      {"$100000000", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt},
      {"12a", std::nullopt},
      // The bytes next to the digits: '/' and ':'.
      {"1:", std::nullopt},
      {"/1", std::nullopt},
      {"$1:", std::nullopt},
      {"$1@", std::nullopt},
      {"$1`", std::nullopt},
      {"$1g", std::nullopt},
      {"$1G", std::nullopt},
      {"1.5", std::nullopt},
      {"1,5", std::nullopt},
      {"5.3.2024", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$G", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(parse_integer(row.token), row.value) << row.token;
  }
}

TEST(IntegerText, PadsToTheWidthAndNeverCuts) {
  const struct {
    std::int32_t value;
    std::int32_t width;
    const char* text;
  } cases[] = {
      {7, 4, "   7"},
      {-3, 4, "  -3"},
      // The four-digit edge of a short field, and zero in a wider one.
      {1000, 0, "1000"},
      {9999, 4, "9999"},
      {0, 5, "    0"},
      {123456, 4, "123456"},
      {0, 0, "0"},
      {-7, 0, "-7"},
      {-2147483647 - 1, 0, "-2147483648"},
      {2147483647, 11, " 2147483647"},
      {5, -3, "5"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(text_of(integer_text(row.value, row.width)), row.text)
        << row.value << " width " << row.width;
  }
  EXPECT_EQ(text_of(integer_text(1, 1000)).size(), 255u);
}

TEST_F(TextChannelTest, NumbersSkipBlanksAndLineEndsAcrossLines) {
  auto& in = reading(" \t1 2\r\n\n\x01 3 4\n");
  EXPECT_EQ(read_integer(in), 1);
  EXPECT_EQ(read_integer(in), 2);
  EXPECT_EQ(read_integer(in), 3);
  skip_line(in);
  EXPECT_TRUE(at_end(in));
  EXPECT_EQ(read_integer(in), 0);
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, TokenOfThirtyThreeDigitsEndsAtTheLimit) {
  auto& in = reading(std::string(32, '0') + "7 8\n");
  EXPECT_EQ(read_integer(in), 0);
  EXPECT_EQ(read_integer(in), 7);
  EXPECT_EQ(read_integer(in), 8);
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, InvalidTokenStoresCodeThatSurvivesLaterReads) {
  auto& in = reading("5.3.2024 3 2024\nnext\n");
  read_integer(in);
  EXPECT_EQ(read_integer(in), 3);
  EXPECT_EQ(read_integer(in), 2024);
  skip_line(in);
  EXPECT_EQ(pending_io_code, 106);
  EXPECT_EQ(text_of(read_short_string<10>(in)), "next");
  EXPECT_EQ(take_io_code(), 106);
  EXPECT_EQ(pending_io_code, 0);
}

// A token ends at the first byte of 32 or below, and at no other: "!" (33)
// is part of it, and here makes it no number.
TEST_F(TextChannelTest, TokenRunsOnThroughTheBytesAboveTheBlank) {
  auto& in = reading("1234567!9 12345678\n");
  EXPECT_EQ(read_integer(in), 0);
  EXPECT_EQ(take_io_code(), 106);
  EXPECT_EQ(read_integer(in), 12345678);
  EXPECT_EQ(take_io_code(), 0);
}

// The short whole numbers a program reads most, from a buffer already
// filled by the first: a byte just past the digits makes no digit, and a
// number split by the end of a block is read whole.
TEST_F(TextChannelTest, ShortNumbersEndAtTheirDigits) {
  auto& in = reading("5 1: 9/ 2\n" + std::string(115, ' ') + "1234567\n");
  EXPECT_EQ(read_integer(in), 5);
  EXPECT_EQ(read_integer(in), 0);
  EXPECT_EQ(take_io_code(), 106);
  EXPECT_EQ(read_integer(in), 0);
  EXPECT_EQ(take_io_code(), 106);
  EXPECT_EQ(read_integer(in), 2);
  EXPECT_EQ(read_integer(in), 1234567);
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, TokenEndsAtControlByteWhichEndsTheLineToo) {
  auto& in = reading("12\rab\n");
  EXPECT_EQ(read_integer(in), 12);
  skip_line(in);
  EXPECT_TRUE(at_end(in));
}

TEST_F(TextChannelTest, LineReadsDropLoneCrAndStopBeforeTheLineEnd) {
  auto& in = reading("ab\rc\nunix\nwin\r\nlast");
  EXPECT_EQ(read_long_string(in), "abc");
  skip_line(in);
  EXPECT_EQ(read_long_string(in), "unix");
  skip_line(in);
  EXPECT_EQ(read_long_string(in), "win");
  skip_line(in);
  EXPECT_EQ(read_long_string(in), "last");
  skip_line(in);
  EXPECT_TRUE(at_end(in));
  EXPECT_EQ(read_long_string(in), "");
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, ShortStringKeepsItsCapacityAndLeavesTheRest) {
  const std::string line(50, 'p');
  auto& in = reading(line + "\nnext\n");
  EXPECT_EQ(text_of(read_short_string<45>(in)), line.substr(0, 45));
  EXPECT_EQ(text_of(read_short_string<45>(in)), line.substr(45));
  skip_line(in);
  EXPECT_EQ(text_of(read_short_string<45>(in)), "next");
}

TEST_F(TextChannelTest, LongLinesAreReadWhole) {
  for (const std::size_t size : {254u, 255u, 256u, 600u, 10000u}) {
    std::string line;
    for (std::size_t i = 0; i < size; ++i) line += char('a' + i % 26);
    auto& in = reading(line + "\r\nafter");
    EXPECT_EQ(read_long_string(in), line) << size;
    skip_line(in);
    EXPECT_EQ(read_long_string(in), "after") << size;
    close_channel(in);
  }
}

TEST_F(TextChannelTest, ByteTwentySixIsTheEndOfInputForEveryRead) {
  auto& in = reading(
      "ab\x1a"
      "cd\n7\n");
  EXPECT_EQ(read_long_string(in), "ab");
  EXPECT_TRUE(at_end(in));
  EXPECT_EQ(read_integer(in), 0);
  skip_line(in);
  EXPECT_TRUE(at_end(in));
  EXPECT_EQ(read_long_string(in), "");
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, EndOfInputStaysTheEnd) {
  auto& in = reading("");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(at_end(in));
    EXPECT_EQ(read_integer(in), 0);
    EXPECT_EQ(read_long_string(in), "");
    skip_line(in);
  }
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, WrittenTextReachesTheFileWhenClosed) {
  runtime::bind(channel, path("output"));
  open_for_writing(channel);
  write_text(channel, "line");
  write_line_end(channel);
  write_integer(channel, -7);
  write_char(channel, '!');
  end_write_statement(channel);
  EXPECT_EQ(file_bytes("output"), "");
  close_channel(channel);
  EXPECT_EQ(file_bytes("output"), "line\r\n-7!");
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, FullBuffersGoOutInBlocksOf128Bytes) {
  runtime::bind(channel, path("output"));
  open_for_writing(channel);
  write_text(channel, std::string(300, 'b'));
  EXPECT_EQ(file_bytes("output").size(), 256u);
  close_channel(channel);
  EXPECT_EQ(file_bytes("output"), std::string(300, 'b'));
}

// What a copy cannot write is not read on: the rest stays unread.
TEST_F(TextChannelTest, ACopyStopsAtADestinationThatCannotWrite) {
  auto& in = reading(std::string(300, 'c'));
  TextChannel closed;
  runtime::bind(closed, path("never"));
  copy_unread_bytes(in, closed);
  EXPECT_EQ(take_io_code(), 105);
  EXPECT_FALSE(at_end(in));
  EXPECT_FALSE(fs::exists(path("never")));
}

TEST_F(TextChannelTest, OpeningForWritingEmptiesOrRefusesAnExistingFile) {
  write_file("output", "old contents");
  runtime::bind(channel, path("output"));
  open_for_writing(channel, CreateMode::create_new);
  EXPECT_EQ(take_io_code(), 80);
  EXPECT_EQ(channel.mode, ChannelMode::closed);
  EXPECT_EQ(file_bytes("output"), "old contents");
  open_for_writing(channel);
  close_channel(channel);
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_EQ(file_bytes("output"), "");
}

TEST_F(TextChannelTest, MisuseOfAChannelStoresTheRuntimeCodes) {
  TextChannel unbound;
  open_for_reading(unbound);
  EXPECT_EQ(take_io_code(), 102);
  open_for_writing(unbound);
  EXPECT_EQ(take_io_code(), 102);
  delete_file(unbound);
  EXPECT_EQ(take_io_code(), 102);
  flush_folder(unbound);
  EXPECT_EQ(take_io_code(), 102);

  runtime::bind(channel, path("never"));
  close_channel(channel);
  EXPECT_EQ(take_io_code(), 103);
  end_write_statement(channel);
  EXPECT_EQ(take_io_code(), 103);
  EXPECT_EQ(read_integer(channel), 0);
  EXPECT_EQ(take_io_code(), 104);
  EXPECT_TRUE(at_end(channel));
  EXPECT_EQ(take_io_code(), 104);
  write_text(channel, "x");
  EXPECT_EQ(take_io_code(), 105);
  EXPECT_FALSE(fs::exists(path("never")));
  TextChannel model;
  runtime::bind(model, path("never"));
  copy_access(model, reading("text"));
  EXPECT_EQ(take_io_code(), 103);
  close_channel(channel);

  reading("text");
  rename_file(channel, path("renamed"));
  EXPECT_EQ(take_io_code(), 102);
}

TEST_F(TextChannelTest, PlatformRefusalsStoreThePlatformCodes) {
  runtime::bind(channel, path("missing"));
  open_for_reading(channel);
  EXPECT_EQ(take_io_code(), 2);
  EXPECT_EQ(channel.mode, ChannelMode::closed);
  delete_file(channel);
  EXPECT_EQ(take_io_code(), 2);

  // A file standing where a folder of the path should be.
  write_file("plain", "");
  runtime::bind(channel, path("plain") + "/file");
  open_for_writing(channel);
  EXPECT_EQ(take_io_code(), 3);
}

TEST_F(TextChannelTest, RenameMovesTheFileAndRefusesAnExistingName) {
  write_file("first", "1");
  write_file("second", "2");
  runtime::bind(channel, path("first"));
  rename_file(channel, path("second"));
  EXPECT_NE(take_io_code(), 0);
  EXPECT_EQ(file_bytes("second"), "2");
  EXPECT_EQ(channel.name, path("first"));

  rename_file(channel, path("third"));
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_EQ(channel.name, path("third"));
  EXPECT_EQ(file_bytes("third"), "1");
  EXPECT_FALSE(fs::exists(path("first")));
  delete_file(channel);
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_FALSE(fs::exists(path("third")));
}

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
