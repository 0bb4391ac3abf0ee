// The user's request to stop, on the in-memory platform: a write it cuts
// short hands on only the rest of its block, a read it meets ends the
// statement as at the end of input, and the run ends at the check after it,
// or at the end sequence, with the output still buffered and the run-time
// error line for 217. Nothing is written twice and nothing buffered is lost.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform_double.h"
#include "program_flow.h"

using namespace runtime;

namespace {

// A text in which no block of 128 bytes repeats another.
std::string counted_text(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += std::to_string(i) + ' ';
  text.resize(size);
  return text;
}

const std::string long_text = counted_text(5000);

// The output is the start of the whole text, then the error line; gives
// the length of that start.
std::size_t start_before_error_line(const std::string& output) {
  static const std::regex error_line("Runtime error 217 at [0-9A-F]{8}\r\n$");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(output, match, error_line)) << output;
  const auto start = static_cast<std::size_t>(match.position(0));
  EXPECT_EQ(output.substr(0, start), long_text.substr(0, start));
  return start;
}

void write_long_line() {
  write_line(long_text);
  closing_pause();
}

struct Interrupt : testing::Test {
  void SetUp() override { reset_platform_double(); }
};

// The write that the request cuts short at output byte N took the bytes up
// to N of its block; the end hands on the rest of that block, no byte of it
// again, and then the error line.
TEST_F(Interrupt, AWriteCutShortHandsOnOnlyTheRestOfItsBlock) {
  for (const std::size_t cut : {1u, 200u, 1000u, 1023u, 1024u, 4096u}) {
    SCOPED_TRACE(cut);
    reset_platform_double();
    platform_double.interrupt_at_output = cut;
    EXPECT_EQ(run_program_flow(ProgramKind::console, write_long_line), 217);
    const auto blocks = (cut + channel_buffer_size - 1) / channel_buffer_size;
    EXPECT_EQ(start_before_error_line(platform_double.output),
              blocks * channel_buffer_size);
  }
}

// A request that a read meets: the output still buffered, then the line.
TEST_F(Interrupt, AReadMetByTheRequestEndsTheRunAtItsCheck) {
  platform_double.input = "never read\n";
  platform_double.interrupt_requested = true;
  EXPECT_EQ(run_program_flow(ProgramKind::console,
                             [] {
                               write_text(standard_output,
                                          long_text.substr(0, 100));
                               closing_pause();
                             }),
            217);
  EXPECT_EQ(start_before_error_line(platform_double.output), 100u);
  EXPECT_EQ(platform_double.input_position, 0u);
}

// A request that came while the program computed, after its last check: the
// end sequence meets it, and writes what is buffered before the line.
TEST_F(Interrupt, ARequestNoCheckMetIsMetAtTheEnd) {
  EXPECT_EQ(run_program_flow(ProgramKind::console,
                             [] {
                               write_text(standard_output,
                                          long_text.substr(0, 100));
                               platform_double.interrupt_requested = true;
                             }),
            217);
  EXPECT_EQ(start_before_error_line(platform_double.output), 100u);
}

// A run that ends with an error keeps its number when the request comes on
// top of it.
TEST_F(Interrupt, AnErrorAlreadyReportedKeepsItsNumber) {
  EXPECT_EQ(run_program_flow(ProgramKind::console,
                             [] {
                               platform_double.interrupt_requested = true;
                               end_program(106);
                             }),
            106);
  EXPECT_EQ(platform_double.output, "");
}

}  // namespace
