// The reads of a text channel fed arbitrary bytes through the in-memory
// platform. The first bytes of an input choose how the platform hands the
// bytes over and a sequence of reads; the rest is standard input. Checked:
//   - reading line by line gives the lines of an independent splitting;
//   - every read gives what a separate reading of the rules gives, and
//     consumes exactly as many bytes: never the end of input, never past it;
//   - at the end of input numbers read as 0, texts as empty, with no code.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "platform_double.h"
#include "program_frame.h"
#include "reading_model.h"
#include "real_text.h"
#include "text_channel.h"

using namespace runtime;

namespace {

// Bytes the channel has taken from the platform and not yet handed on.
std::size_t consumed() {
  if (standard_input.mode != ChannelMode::reading) {
    return platform_double.input_position;
  }
  return platform_double.input_position -
         (standard_input.fill - standard_input.position);
}

void start_input(std::string_view input, std::uint8_t how) {
  reset_platform_double();
  platform_double.input.assign(input);
  platform_double.input_by_lines = (how & 1) != 0;
  platform_double.input_kind =
      (how & 2) != 0 ? DeviceKind::character : DeviceKind::pipe;
  take_io_code();
  start_text_layer();
}

void check_line_by_line(std::string_view input, std::uint8_t how) {
  start_input(input, how);
  std::vector<std::string> lines;
  while (!at_end(standard_input)) {
    lines.push_back(read_long_string(standard_input));
    skip_line(standard_input);
  }
  require(lines == model_lines(input));
  require(consumed() == model_readable(input).size());
  require(take_io_code() == 0);
}

template <int N>
void check_short_text(ModelInput& in) {
  require(text_of(read_short_string<N>(standard_input)) == model_text(in, N));
}

void check_read(std::uint8_t read, ModelInput& in) {
  switch (read % 9) {
    case 0: require(at_end(standard_input) == in.ended()); break;
    case 1:
      skip_line(standard_input);
      model_skip_line(in);
      break;
    case 2: {
      const std::string token = model_number_token(in, 32);
      const auto expected = model_integer(token);
      const auto value = read_integer(standard_input);
      if (token.empty() || expected) {
        require(value == (token.empty() ? 0 : *expected));
        require(pending_io_code == 0);
      } else {
        require(pending_io_code == 106);
      }
      break;
    }
    case 3: {
      // The value itself is the real-token target's concern.
      const std::string token = model_number_token(in, 64);
      const Extended value = read_real(standard_input);
      const bool valid = token.empty() || model_real_token(token).valid;
      require(pending_io_code == (valid ? 0 : 106));
      if (token.empty()) require(value == 0);
      break;
    }
    case 4: check_short_text<1>(in); break;
    case 5: check_short_text<5>(in); break;
    case 6: check_short_text<45>(in); break;
    case 7: check_short_text<255>(in); break;
    case 8:
      require(read_long_string(standard_input) == model_long_text(in));
      break;
  }
  take_io_code();
  require(consumed() == in.position);
}

}  // namespace

void check_input(FuzzInput bytes) {
  if (bytes.size() < 2) return;
  const std::uint8_t how = bytes[0];
  const std::size_t read_count =
      std::min<std::size_t>(bytes[1] % 64, bytes.size() - 2);
  const std::string_view reads = input_text(bytes.subspan(2, read_count));
  const std::string_view input = input_text(bytes.subspan(2 + read_count));

  check_line_by_line(input, how);

  start_input(input, how);
  ModelInput in = model_input(input);
  for (const char read : reads) {
    check_read(static_cast<std::uint8_t>(read), in);
  }
  // Whatever came before, the end of input reads the same every time.
  while (!in.ended()) {
    model_skip_line(in);
    skip_line(standard_input);
  }
  require(consumed() == model_readable(input).size());
  for (std::uint8_t read = 0; read < 9; ++read) check_read(read, in);
}
