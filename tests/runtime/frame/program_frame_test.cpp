// The program frame on the in-memory platform: the blocks its statements
// hand across, the statement flush, the end of input, failed platform calls,
// and the run-time error line of the end sequence.
#include "program_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform_double.h"
#include "text_channel.h"

using namespace runtime;

namespace {

struct RuntimeOnDouble : testing::Test {
  void SetUp() override {
    reset_platform_double();
    take_io_code();
    is_console = true;
    program_start();
  }

  std::size_t calls_of(PlatformCall call) const {
    std::size_t count = 0;
    for (const auto& record : platform_double.calls) {
      count += record.call == call;
    }
    return count;
  }

  // Runs the check after a failure and gives the exit code.
  static std::optional<std::int32_t> check_io_exit_code() {
    return exit_code_of(check_io);
  }
};

TEST_F(RuntimeOnDouble, StatementFlushOnlyOnACharacterDevice) {
  platform_double.output_kind = DeviceKind::character;
  write_text(standard_output, "n=");
  EXPECT_TRUE(platform_double.output_writes.empty());
  end_write_statement(standard_output);
  write_text(standard_output, "line");
  write_line_end(standard_output);
  EXPECT_EQ(platform_double.output_writes, (std::vector<std::uint32_t>{2, 6}));

  reset_platform_double();
  open_for_writing(standard_output);
  write_text(standard_output, std::string(200, 'p'));
  write_line_end(standard_output);
  write_text(standard_output, std::string(100, 'q'));
  end_write_statement(standard_output);
  EXPECT_EQ(platform_double.output_writes,
            (std::vector<std::uint32_t>{128, 128}));
  close_channel(standard_output);
  EXPECT_EQ(platform_double.output_writes,
            (std::vector<std::uint32_t>{128, 128, 46}));
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(RuntimeOnDouble, InputIsReadInBlocksAndItsEndOnce) {
  platform_double.input = std::string(1000, 'a') + "\n";
  EXPECT_EQ(read_long_string(standard_input).size(), 1000u);
  skip_line(standard_input);
  EXPECT_EQ(calls_of(PlatformCall::read), 8u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(at_end(standard_input));
    EXPECT_EQ(read_integer(standard_input), 0);
    skip_line(standard_input);
  }
  EXPECT_EQ(calls_of(PlatformCall::read), 9u);
  EXPECT_EQ(take_io_code(), 0);
}

TEST_F(RuntimeOnDouble, ConsoleLinesArriveOneReadEach) {
  platform_double.input = "1 2\n3\n";
  platform_double.input_by_lines = true;
  platform_double.input_kind = DeviceKind::character;
  EXPECT_EQ(read_integer(standard_input), 1);
  EXPECT_EQ(read_integer(standard_input), 2);
  EXPECT_EQ(calls_of(PlatformCall::read), 1u);
  EXPECT_EQ(read_integer(standard_input), 3);
  EXPECT_EQ(calls_of(PlatformCall::read), 2u);
}

TEST_F(RuntimeOnDouble, FailedReadStoresItsCodeAndActsAsTheEnd) {
  platform_double.input = "7\n";
  fail_call(PlatformCall::read, 21);
  EXPECT_EQ(read_integer(standard_input), 0);
  EXPECT_EQ(pending_io_code, 21);
  EXPECT_EQ(read_integer(standard_input), 7);
  EXPECT_EQ(take_io_code(), 21);
}

TEST_F(RuntimeOnDouble, FailedWriteDropsTheBlockAndTheRestOfTheWrite) {
  fail_call(PlatformCall::write, 112);
  write_text(standard_output, std::string(300, 'w'));
  EXPECT_EQ(take_io_code(), 112);
  write_text(standard_output, "after");
  close_channel(standard_output);
  EXPECT_EQ(platform_double.output, "after");
  EXPECT_EQ(take_io_code(), 0);
}

// A write that fills the buffer hands it on at once: when that block is
// refused, the write after it is not lost with it.
TEST_F(RuntimeOnDouble, AWriteThatFillsTheBufferHandsItOnAtOnce) {
  const struct {
    const char* write;
    std::size_t before;
    void (*run)();
  } writes[] = {
      {"write_char", 127, [] { write_char(standard_output, 'c'); }},
      {"write_integer", 117,
       [] { write_integer(standard_output, -2147483647 - 1); }},
  };
  for (const auto& row : writes) {
    SCOPED_TRACE(row.write);
    reset_platform_double();
    program_start();
    write_text(standard_output, std::string(row.before, 'p'));
    fail_call(PlatformCall::write, 112);
    row.run();
    EXPECT_EQ(take_io_code(), 112);
    write_text(standard_output, "after");
    close_channel(standard_output);
    EXPECT_EQ(platform_double.output, "after");
    EXPECT_EQ(take_io_code(), 0);
  }
}

// A named channel that is bound but not open refuses every read and write
// with its code, gives nothing and hands nothing to the platform.
TEST_F(RuntimeOnDouble, AChannelNotOpenRefusesAndTouchesNothing) {
  TextChannel channel;
  runtime::bind(channel, "a.txt");
  write_text(channel, std::string(300, 'w'));
  EXPECT_EQ(take_io_code(), 105);
  write_char(channel, 'w');
  EXPECT_EQ(take_io_code(), 105);
  EXPECT_EQ(read_short_string<5>(channel).length, 0);
  EXPECT_EQ(take_io_code(), 104);
  EXPECT_EQ(read_long_string(channel), "");
  EXPECT_EQ(take_io_code(), 104);
  EXPECT_EQ(calls_of(PlatformCall::write), 0u);
  EXPECT_EQ(calls_of(PlatformCall::read), 0u);
}

TEST_F(RuntimeOnDouble, UnknownDeviceIsCode105AndTheChannelStaysClosed) {
  platform_double.output_kind = DeviceKind::unknown;
  write_text(standard_output, "x");
  EXPECT_EQ(take_io_code(), 105);
  EXPECT_EQ(standard_output.mode, ChannelMode::closed);
}

TEST_F(RuntimeOnDouble, RunTimeErrorLineFollowsTheBufferedOutput) {
  write_text(standard_output, "before");
  pending_io_code = 267;
  EXPECT_EQ(check_io_exit_code(), 11);
  const std::regex line("beforeRuntime error  11 at [0-9A-F]{8}\r\n");
  EXPECT_TRUE(std::regex_match(platform_double.output, line))
      << platform_double.output;
}

TEST_F(RuntimeOnDouble, MessageIsLostWhenStandardOutputIsNotThere) {
  fail_call(PlatformCall::standard_output, 6, 0);
  write_text(standard_output, "lost");
  EXPECT_EQ(check_io_exit_code(), 6);
  EXPECT_EQ(platform_double.output, "");
}

TEST_F(RuntimeOnDouble, WindowlessProgramShowsTheMessageInABox) {
  is_console = false;
  pending_io_code = 2;
  EXPECT_EQ(check_io_exit_code(), 2);
  ASSERT_EQ(platform_double.boxes.size(), 1u);
  EXPECT_EQ(platform_double.boxes[0].caption, "Error");
  EXPECT_TRUE(std::regex_match(platform_double.boxes[0].text,
                               std::regex("Runtime error   2 at [0-9A-F]{8}")));
  EXPECT_EQ(platform_double.output, "");
}

// The clean-up's last block is the only write that no check follows.
std::optional<std::int32_t> end_exit_code(std::int32_t code) {
  return exit_code_of([code] { end_program(code); });
}

TEST_F(RuntimeOnDouble, AFailedLastBlockIsTheExitCodeOfANormalEnd) {
  const struct {
    std::int32_t failure;
    std::int32_t exit_code;
  } cases[] = {{112, 112}, {232, 232}, {267, 11}, {512, 255}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.failure);
    reset_platform_double();
    program_start();
    write_text(standard_output, "report");
    fail_call(PlatformCall::write, row.failure);
    EXPECT_EQ(end_exit_code(0), row.exit_code);
    EXPECT_EQ(platform_double.output, "");
  }
}

TEST_F(RuntimeOnDouble, AFailedLastBlockLeavesAnErrorItsNumber) {
  write_text(standard_output, "report");
  fail_call(PlatformCall::write, 112, 0);
  pending_io_code = 106;
  EXPECT_EQ(check_io_exit_code(), 106);
  reset_platform_double();
  program_start();
  write_text(standard_output, "report");
  fail_call(PlatformCall::write, 112, 0);
  EXPECT_EQ(end_exit_code(1), 1);
}

// A prompt is on the console before the program waits; each statement ends
// the run at its own failure, before the program reads on.
TEST_F(RuntimeOnDouble, DialogueStatementsHandOverAndCheck) {
  platform_double.output_kind = DeviceKind::character;
  platform_double.input = "Velia tarbek\r\nrest\n";
  write_prompt("n=");
  EXPECT_EQ(platform_double.output, "n=");
  EXPECT_EQ(read_line(), "Velia tarbek");
  write_line("Velia lumistan");
  EXPECT_EQ(platform_double.output, "n=Velia lumistan\r\n");

  const struct {
    const char* statement;
    void (*run)();
    PlatformCall failing;
  } statements[] = {
      {"write_prompt", [] { write_prompt("n="); }, PlatformCall::write},
      {"write_line", [] { write_line("x"); }, PlatformCall::write},
      {"read_line", [] { read_line(); }, PlatformCall::read},
  };
  for (const auto& row : statements) {
    SCOPED_TRACE(row.statement);
    reset_platform_double();
    program_start();
    platform_double.output_kind = DeviceKind::character;
    platform_double.input = "a\nb\n";
    fail_call(row.failing, 29);
    EXPECT_THROW(row.run(), PlatformExit);
    EXPECT_EQ(platform_double.exit_code, 29);
  }
}

TEST_F(RuntimeOnDouble, StartLoadsTheFloatingPointSetting) {
  EXPECT_EQ(platform_double.control_word, 0x1332);
  EXPECT_NE(platform_double.fault_handler, nullptr);
}

TEST(RunTimeErrorMessage, NumberEndsAtTheSeventeenthCharacter) {
  const struct {
    std::int32_t number;
    CodeAddress distance;
    const char* text;
  } cases[] = {
      {2, 0x8A2, "Runtime error   2 at 000008A2"},
      {32, 0x12345678, "Runtime error  32 at 12345678"},
      {106, 0xABCDEF, "Runtime error 106 at 00ABCDEF"},
      {0, 0, "Runtime error   0 at 00000000"},
  };
  for (const auto& row : cases) {
    const auto message = run_time_error_message(
        row.number, platform_load_address() + row.distance);
    EXPECT_EQ(std::string(message.data(), message.size()), row.text);
  }
}

// A name in a message: the quote, the backslash and each control byte as an
// escape, the bytes of other letters as they are.
TEST(QuotedText, EscapesWhatWouldActOnATerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"hello.dpr", "'hello.dpr'"},
      {"", "''"},
      {"it's a\\b", "'it\\'s a\\\\b'"},
      {"\x1b[2J\a\b\t\n\v\f\r", "'\\033[2J\\a\\b\\t\\n\\v\\f\\r'"},
      {std::string("\0\x01\x1f\x7f", 4), "'\\000\\001\\037\\177'"},
      {"Привет.dpr", "'Привет.dpr'"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(quoted_text(text), expected);
  }
}

// An I/O code keeps its low 8 bits, unless they would read as success.
TEST(RunTimeErrorNumber, OfAnIoCode) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0, 0}, {2, 2}, {267, 11}, {0x1FF, 255}, {256, 255}, {1280, 255}};
  for (const auto& [code, number] : cases) {
    EXPECT_EQ(io_error_number(code), number) << code;
    pending_io_code = code;
    EXPECT_EQ(run_time_error_number(0), number) << code;
  }
  pending_io_code = 0;
}

// The run-time error line after the output still buffered, and its number
// as the exit code.
struct ErrorEnd {
  std::int32_t number;
  std::optional<std::int32_t> exit_code;
};

// The run-time error line that the raise writes after the output still
// buffered, and the exit code it ends with; the raise reports the location
// 0x40.
template <typename Raise>
ErrorEnd error_end_of(Raise raise) {
  reset_platform_double();
  program_start();
  write_text(standard_output, "still");
  const auto exit_code = exit_code_of(raise);
  static const std::regex line(
      "stillRuntime error ([ 0-9]{3}) at 00000040\r\n");
  std::smatch match;
  if (!std::regex_match(platform_double.output, match, line)) {
    ADD_FAILURE() << platform_double.output;
    return {-1, exit_code};
  }
  return {std::stoi(match[1].str()), exit_code};
}

ErrorEnd fault_end(Fault fault) {
  return error_end_of([fault] {
    platform_double.fault_handler(fault, platform_double.load_address + 0x40);
  });
}

ErrorEnd kind_end(std::int32_t kind) {
  return error_end_of(
      [kind] { run_time_error(kind, platform_double.load_address + 0x40); });
}

// The kind raised with an I/O code pending.
ErrorEnd kind_end_with_code(std::int32_t kind, std::int32_t code) {
  return error_end_of([kind, code] {
    pending_io_code = code;
    run_time_error(kind, platform_double.load_address + 0x40);
  });
}

// Every fault the platform can deliver ends the program with one line and
// that number, one of the numbers the users' list gives the program's own
// faults: never success. Which fault gives which number the real faults
// show (faults.sh).
TEST_F(RuntimeOnDouble, EveryFaultEndsWithItsLineAndExitCode) {
  const std::int32_t numbers_of_faults[] = {200, 201, 202, 205, 206, 207,
                                            215, 216, 217, 218, 255};
  for (auto fault = Fault::access_violation; fault <= Fault::other;
       fault = static_cast<Fault>(static_cast<int>(fault) + 1)) {
    SCOPED_TRACE(static_cast<int>(fault));
    const auto end = fault_end(fault);
    EXPECT_EQ(end.exit_code, end.number);
    EXPECT_NE(std::find(std::begin(numbers_of_faults),
                        std::end(numbers_of_faults), end.number),
              std::end(numbers_of_faults));
  }
}

// Every kind of the kinds table, raised, ends the program with its line and
// its number as the exit code; every kind past the table is its own number,
// and only the low seven bits of a kind count.
TEST_F(RuntimeOnDouble, EveryKindEndsWithItsLineAndExitCode) {
  const std::pair<std::int32_t, std::int32_t> table[] = {
      {1, 203},  {2, 204},  {3, 200},  {4, 201},  {5, 215},  {6, 207},
      {7, 200},  {8, 205},  {9, 206},  {10, 219}, {11, 216}, {12, 218},
      {13, 217}, {14, 202}, {15, 220}, {16, 221}, {17, 222}, {18, 223},
      {19, 224}, {20, 225}, {21, 227}, {22, 0},   {23, 228}, {24, 229},
  };
  for (const auto& [kind, number] : table) {
    SCOPED_TRACE(kind);
    const auto end = kind_end(kind);
    EXPECT_EQ(end.number, number);
    EXPECT_EQ(end.exit_code, number);
    EXPECT_EQ(kind_end(kind + 128).number, number);
  }
  for (std::int32_t kind = 25; kind < 128; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(kind_end(kind).number, kind);
    EXPECT_EQ(kind_end(kind).exit_code, kind);
    EXPECT_EQ(kind_end(kind + 128).number, kind);
  }
  // Kind 0 is the failed check: the pending I/O code's number.
  const auto end = kind_end_with_code(error_kind::failed_check, 106);
  EXPECT_EQ(end.number, 106);
  EXPECT_EQ(end.exit_code, 106);
  EXPECT_EQ(kind_end(error_kind::memory_exhausted).number, 203);
  EXPECT_EQ(kind_end(error_kind::invalid_release).number, 204);
  EXPECT_EQ(kind_end(error_kind::float_overflow).number, 205);
}

// A ninth clean-up action, one more than the table holds, is a fault of
// the program: it aborts.
template <int N>
void clean_up_action() {
  static volatile int runs = 0;
  runs = runs + N;
}

TEST(CleanUpDeathTest, ANinthActionAborts) {
  const auto register_nine = [] {
    reset_platform_double();
    program_start();
    for (const CleanUpAction action :
         {clean_up_action<1>, clean_up_action<2>, clean_up_action<3>,
          clean_up_action<4>, clean_up_action<5>, clean_up_action<6>,
          clean_up_action<7>, clean_up_action<8>}) {
      register_clean_up(action);
    }
  };
  EXPECT_DEATH(register_nine(), "");
}

}  // namespace
