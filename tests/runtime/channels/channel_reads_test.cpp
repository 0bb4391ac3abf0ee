// The reads of standard input against the model that follows the read rules
// one byte at a time (tests/support), on random inputs handed over in blocks of
// 128 bytes or one line per block, so that tokens, lines, CR LF pairs and the
// byte 26 fall on every side of a block's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform_double.h"
#include "program_frame.h"
#include "reading_model.h"
#include "text_channel.h"

using namespace runtime;

namespace {

// The value, or the code 106 as a negative number.
std::int64_t model_read_integer(ModelInput& in) {
  const std::string token = model_number_token(in, 32);
  if (token.empty()) return 0;
  const auto value = model_integer(token);
  return value ? *value : -106;
}

std::int64_t channel_read_integer() {
  const auto value = read_integer(standard_input);
  return take_io_code() == 106 ? -106 : value;
}

// Mostly digits, signs, blanks and line ends, a byte above 127 among them;
// now and then a CR, a byte 26 or a line longer than a block.
std::string random_input(std::mt19937& random) {
  static constexpr std::string_view alphabet = "0123456789-+$x a\t\r\n\n  \xe9";
  std::string input;
  const auto length = random() % 700;
  while (input.size() < length) {
    if (random() % 200 == 0) input += end_of_input_byte;
    if (random() % 100 == 0) input.append(130 + random() % 300, '7');
    input += alphabet[random() % alphabet.size()];
  }
  return input;
}

TEST(ChannelReads, AgreeWithTheByteByByteModel) {
  std::mt19937 random(8);
  for (int round = 0; round < 3000; ++round) {
    reset_platform_double();
    take_io_code();
    program_start();
    platform_double.input = random_input(random);
    platform_double.input_by_lines = round % 2 == 1;
    ModelInput model = model_input(platform_double.input);
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (int step = 0; step < 40; ++step) {
      switch (random() % 5) {
        case 0:
          ASSERT_EQ(channel_read_integer(), model_read_integer(model));
          break;
        case 1:
          ASSERT_EQ(read_long_string(standard_input), model_long_text(model));
          break;
        case 2:
          ASSERT_EQ(text_of(read_short_string<5>(standard_input)),
                    model_text(model, 5));
          break;
        case 3:
          skip_line(standard_input);
          model_skip_line(model);
          break;
        case 4: ASSERT_EQ(at_end(standard_input), model.ended()); break;
      }
    }
    ASSERT_EQ(take_io_code(), 0);
  }
}

}  // namespace
