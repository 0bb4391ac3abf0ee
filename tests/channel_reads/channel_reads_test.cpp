// The reads of standard input against a model that follows the read rules
// one byte at a time, on random inputs handed over in blocks of 128 bytes or
// one line per block, so that tokens, lines, CR LF pairs and the byte 26 fall
// on every side of a block's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "integer_text.h"
#include "platform_double.h"
#include "program_frame.h"
#include "text_channel.h"

namespace {

constexpr char end_of_input_byte = 26;

struct Model {
  std::string input;
  std::size_t position;
};

// The next byte, or -1 at the end of the input or at a byte 26.
int peek(const Model& model) {
  if (model.position == model.input.size()) return -1;
  const char byte = model.input[model.position];
  return byte == end_of_input_byte ? -1 : static_cast<unsigned char>(byte);
}

// The value, or the code 106 as a negative number.
std::int64_t model_read_integer(Model& model) {
  while (peek(model) >= 0 && peek(model) <= ' ') ++model.position;
  std::string token;
  while (token.size() < 32 && peek(model) > ' ') {
    token += model.input[model.position++];
  }
  if (token.empty()) return 0;
  const auto value = parse_integer(token);
  return value ? *value : -106;
}

std::string model_read_text(Model& model, std::size_t max) {
  std::string text;
  while (text.size() < max && peek(model) >= 0 && peek(model) != '\n') {
    const char byte = model.input[model.position++];
    if (byte != '\r') text += byte;
  }
  return text;
}

void model_skip_line(Model& model) {
  while (peek(model) >= 0) {
    if (model.input[model.position++] == '\n') return;
  }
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
    Model model{platform_double.input, 0};
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (int step = 0; step < 40; ++step) {
      switch (random() % 5) {
        case 0:
          ASSERT_EQ(channel_read_integer(), model_read_integer(model));
          break;
        case 1:
          ASSERT_EQ(read_long_string(standard_input),
                    model_read_text(model, std::string::npos));
          break;
        case 2:
          ASSERT_EQ(text_of(read_short_string<5>(standard_input)),
                    model_read_text(model, 5));
          break;
        case 3:
          skip_line(standard_input);
          model_skip_line(model);
          break;
        case 4: ASSERT_EQ(at_end(standard_input), peek(model) < 0); break;
      }
    }
    ASSERT_EQ(take_io_code(), 0);
  }
}

}  // namespace
