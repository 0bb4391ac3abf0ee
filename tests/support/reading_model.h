// Independent readings of the read rules that the channel tests and the
// fuzz targets check the runtime against: written apart from the runtime,
// in another way than it reads, one byte at a time, so that the two can be
// compared on any input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A whole-number token: nothing when it does not convert. Counts the
// significant digits instead of checking the value before each digit.
std::optional<std::int32_t> model_integer(std::string_view token);

// A real token taken apart: whether it fits the syntax, its sign, the
// mantissa digits without leading zeros, and the decimal exponent q of the
// last of them. The written exponent wraps as a 32-bit integer; q, the
// written exponent less the digits after the point, does not wrap.
struct RealToken {
  bool valid = false;
  bool negative = false;
  std::string significant_digits;
  std::int64_t q = 0;
};
RealToken model_real_token(std::string_view token);

// The lines that reading a whole input line by line gives: its bytes up to
// the first byte 26, cut at every LF, with every CR dropped; a last line
// needs no LF after it, and an input that ends with one has no empty line
// after it.
std::vector<std::string> model_lines(std::string_view input);

// The input up to the end of input: the first byte 26 or the physical end.
std::string_view model_readable(std::string_view input);

// The reads over an input, with a place in it.
struct ModelInput {
  std::string_view bytes;  // up to the end of input
  std::size_t position = 0;

  bool ended() const { return position == bytes.size(); }
  unsigned char next() const {
    return static_cast<unsigned char>(bytes[position]);
  }
};

ModelInput model_input(std::string_view input);

// Consumes up to and including the next LF.
void model_skip_line(ModelInput& in);

// Skips the bytes of 32 and below, then takes at most limit bytes above 32.
std::string model_number_token(ModelInput& in, std::size_t limit);

// The text up to the LF, at most capacity bytes of it; a CR is dropped
// wherever it stands, and the LF stays unread.
std::string model_text(ModelInput& in, std::size_t capacity);

// The whole text up to the LF, read in pieces of 255.
std::string model_long_text(ModelInput& in);
