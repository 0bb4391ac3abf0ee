// The text layer on the in-memory platform: number tokens, line reads,
// blocks, failure codes; a name too long for the system, on the system
// itself (text_channel_system_test.cpp).
#include "text_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform_double.h"

using namespace runtime;

namespace {

// Drives one text channel through binding, opening, reading or writing and closing, and checks the
// values, the stored I/O code and the bytes that reach the in-memory files. The files and the
// pending code outlive a test, so SetUp resets both before each one. A failing call stores its
// code instead of throwing, and take_io_code returns that code and clears it, so a test takes the
// code right after the call it belongs to. Reading tests start from reading(), which puts the
// bytes in a file and opens the fixture's channel on it.
struct TextChannelTest : testing::Test {
  TextChannel channel;

  void SetUp() override {
    reset_platform_double();
    take_io_code();
  }

  // The double's folder is flat: a file's path is its name.
  static std::string path(const std::string& name) { return name; }
  static void write_file(const std::string& name, const std::string& bytes) {
    put_file(name, bytes);
  }
  static std::string file_bytes(const std::string& name) {
    // A missing file and an empty one both give "" here, so tests that care about the difference
    // call exists.
    return double_file_bytes(name).value_or("");
  }
  static bool exists(const std::string& name) {
    return find_file(name) != nullptr;
  }

  // A channel open for reading on a file holding the bytes.
  TextChannel& reading(const std::string& bytes) {
    write_file("input", bytes);
    runtime::bind(channel, path("input"));
    open_for_reading(channel);
    EXPECT_EQ(take_io_code(), 0);
    // This is the fixture's own channel, so a second call binds and opens the same object again.
    return channel;
  }
};

TEST_F(TextChannelTest, NumbersSkipBlanksAndLineEndsAcrossLines) {
  // Byte 1 counts as a blank, so the third read passes CR LF, LF, byte 1 and a space to reach 3.
  // The 4 goes with skip_line, and a read at the end gives 0 without a code.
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
  // A token holds at most 32 bytes: the zeros fill the first one, and the 7 left over starts the
  // next.
  auto& in = reading(std::string(32, '0') + "7 8\n");
  EXPECT_EQ(read_integer(in), 0);
  EXPECT_EQ(read_integer(in), 7);
  EXPECT_EQ(read_integer(in), 8);
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, InvalidTokenStoresCodeThatSurvivesLaterReads) {
  auto& in = reading("5.3.2024 3 2024\nnext\n");
  // The whole of "5.3.2024" is consumed although it is no number, so the next read starts at 3.
  // The valid reads after it do not clear the 106.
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
  // The characters ":" (58) and "/" (47) lie just outside the digits 48 to 57. The first line has
  // 10 bytes, and 115 blanks put the long number at offset 125, so a block of 128 ends after its
  // 123.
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
  // The "ab" after the lone CR is dropped too: skip_line goes on to the LF.
  skip_line(in);
  EXPECT_TRUE(at_end(in));
}

TEST_F(TextChannelTest, LineReadsDropLoneCrAndStopBeforeTheLineEnd) {
  auto& in = reading("ab\rc\nunix\nwin\r\nlast");
  EXPECT_EQ(read_long_string(in), "abc");
  // A line read stops in front of the line end, so without this call the next read would give "".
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
  // The second read takes the 5 bytes left of the 50 and stops at the line end.
  EXPECT_EQ(text_of(read_short_string<45>(in)), line.substr(45));
  skip_line(in);
  EXPECT_EQ(text_of(read_short_string<45>(in)), "next");
}

TEST_F(TextChannelTest, LongLinesAreReadWhole) {
  // The sizes lie around 255 and run over many blocks; 256 fills two exactly, so the line end
  // starts a third. The letters repeat every 26 bytes, so a lost or doubled block of 128 would
  // show.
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
  // The literal is split because "\x1acd" would be read as one hex escape.
  auto& in = reading(
      "ab\x1a"
      "cd\n7\n");
  EXPECT_EQ(read_long_string(in), "ab");
  EXPECT_TRUE(at_end(in));
  EXPECT_EQ(read_integer(in), 0);
  // Skipping does not move past byte 26, so "cd" and the 7 stay out of reach.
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
  // The 9 bytes do not fill a buffer, and ending the write statement does not send them to a file.
  EXPECT_EQ(file_bytes("output"), "");
  close_channel(channel);
  EXPECT_EQ(file_bytes("output"), "line\r\n-7!");
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(TextChannelTest, FullBuffersGoOutInBlocksOf128Bytes) {
  runtime::bind(channel, path("output"));
  open_for_writing(channel);
  write_text(channel, std::string(300, 'b'));
  // Of the 300 bytes two full blocks have gone out, and the last 44 wait for the close.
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
  EXPECT_FALSE(exists(path("never")));
}

TEST_F(TextChannelTest, OpeningForWritingEmptiesOrRefusesAnExistingFile) {
  write_file("output", "old contents");
  runtime::bind(channel, path("output"));
  // With create_new an existing file is refused with 80 and keeps its contents. The channel stays
  // bound, so the plain open below needs no new bind and empties the file.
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

  // Bound but not open gives other codes than unbound: 103 for closing or ending a statement, 104
  // for reading, 105 for writing. at_end also answers true, so a loop waiting for the end stops.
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
  EXPECT_FALSE(exists(path("never")));
  TextChannel model;
  runtime::bind(model, path("never"));
  // reading opens the fixture's channel before the call, so model is the one that is not open.
  copy_access(model, reading("text"));
  EXPECT_EQ(take_io_code(), 103);
  close_channel(channel);

  reading("text");
  // Renaming needs a closed channel; this one is bound but still open, which gives 102.
  rename_file(channel, path("renamed"));
  EXPECT_EQ(take_io_code(), 102);
}

TEST_F(TextChannelTest, PlatformRefusalsStoreThePlatformCodes) {
  runtime::bind(channel, path("missing"));
  open_for_reading(channel);
  EXPECT_EQ(take_io_code(), 2);
  EXPECT_EQ(channel.mode, ChannelMode::closed);
  // The failed open kept the name, so the deletion looks for the same missing file.
  delete_file(channel);
  EXPECT_EQ(take_io_code(), 2);

  // The refusal is planted in the double, and its 3 must come through unchanged.
  fail_call(PlatformCall::create_for_writing, 3);
  runtime::bind(channel, path("output"));
  open_for_writing(channel);
  EXPECT_EQ(take_io_code(), 3);
  EXPECT_EQ(channel.mode, ChannelMode::closed);
}

TEST_F(TextChannelTest, RenameMovesTheFileAndRefusesAnExistingName) {
  write_file("first", "1");
  write_file("second", "2");
  runtime::bind(channel, path("first"));
  rename_file(channel, path("second"));
  EXPECT_NE(take_io_code(), 0);
  EXPECT_EQ(file_bytes("second"), "2");
  // A refused rename leaves the channel's name alone, so the next attempt still starts from
  // "first".
  EXPECT_EQ(channel.name, path("first"));

  rename_file(channel, path("third"));
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_EQ(channel.name, path("third"));
  EXPECT_EQ(file_bytes("third"), "1");
  EXPECT_FALSE(exists(path("first")));
  // The name followed the successful rename, so this deletes "third".
  delete_file(channel);
  EXPECT_EQ(take_io_code(), 0);
  EXPECT_FALSE(exists(path("third")));
}

}  // namespace
