// Text channels: buffered text streams on the console and on named files.
//
// Every operation that can fail stores its code in pending_io_code and
// returns normally; the statement goes on to its end, and the program
// frame's check_io after it ends the program. The channels know nothing of
// the frame. The programs use the operations in statements:
//   a prompt:        writes, end_write_statement, check_io;
//   an output line:  writes, write_line_end, check_io;
//   a read:          reads, skip_line, check_io.
// Every channel writes CR LF as its line end and takes the byte 26 as the end
// of its input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform_types.h"
#include "real_text.h"
#include "short_string.h"

namespace runtime {

// The text layer's own I/O codes, beside the platform's (error_numbers.h).
namespace io_code {
inline constexpr std::int32_t read_beyond_end = 100;
inline constexpr std::int32_t disk_write_error = 101;
inline constexpr std::int32_t not_bound = 102;
inline constexpr std::int32_t not_open = 103;
inline constexpr std::int32_t not_open_for_reading = 104;
inline constexpr std::int32_t not_open_for_writing = 105;
inline constexpr std::int32_t invalid_number = 106;
}  // namespace io_code

enum class ChannelMode { not_bound, closed, reading, writing };

// A channel's buffer is one block of the platform's reads and writes.
inline constexpr std::uint32_t channel_buffer_size = 128;
static_assert(channel_buffer_size <= platform_block_limit,
              "a channel hands the platform no more than one block");

// The byte (Ctrl-Z) that ends a text's input where it stands.
inline constexpr std::uint8_t end_of_input_byte = 26;

struct TextChannel {
  std::string name;  // empty for the process's standard input or output
  ChannelMode mode = ChannelMode::not_bound;
  // Whether the end of each write statement hands the buffer on: on for
  // output to a character device only.
  bool statement_flush = false;
  // Set once the platform has delivered the physical end of the input, so a
  // channel at its end never asks again.
  bool input_ended = false;
  PlatformHandle handle = 0;
  // Reading: the next byte. Writing: the first byte not yet handed on, past 0
  // only after a write that the user's request to stop cut short. Never
  // passes fill.
  std::uint32_t position = 0;
  std::uint32_t fill = 0;
  std::array<std::uint8_t, channel_buffer_size> buffer{};
};

// Open at their first use; closing them never closes the process's streams.
extern TextChannel standard_input;
extern TextChannel standard_output;

// The program's remembered I/O failure, 0 when none. Only take_io_code clears
// it.
extern std::int32_t pending_io_code;

// Marks the standard channels closed. Part of the start sequence.
void start_text_layer();

// Closes the standard channels that were used, writing out what standard
// output still holds: the text layer's clean-up at the end of the run.
void close_standard_channels();

// Has each of the process's standard streams that is closed opened on the
// null device, so that no file opened later takes its place: for a program
// that writes files and never uses those streams. The console programs keep
// their answers to a closed stream.
void guard_standard_streams();

// Stores a failure's code in pending_io_code; 0 stores nothing.
void store_code(std::int32_t code);
bool is_open(const TextChannel& channel);
// The one place where a channel is made ready for reading or writing: the
// standard channels open at their first use, any other channel refuses with
// its code. True when the channel is then in the mode.
bool ready_for(TextChannel& channel, ChannelMode mode);

// Makes the channel closed and stores the name; no file is touched. Called
// as runtime::bind, since argument-dependent lookup of a std::string name
// would also find std::bind.
void bind(TextChannel& channel, std::string_view name);

void open_for_reading(TextChannel& channel);
void open_for_writing(TextChannel& channel,
                      CreateMode mode = CreateMode::create_or_empty);
void close_channel(TextChannel& channel);
// True when the next byte is the end of input or looking ahead fails;
// consumes nothing.
bool at_end(TextChannel& channel);

std::int32_t read_integer(TextChannel& channel);
// A real token of at most 64 bytes; code 106 when it does not convert, and
// 0.0 with no code at the end of input.
Extended read_real(TextChannel& channel);

// The bytes of the current line up to its line end, at most N of them; a lone
// CR is dropped, and the line end and a byte 26 stay unread.
template <int N>
ShortString<N> read_short_string(TextChannel& channel);
std::string read_long_string(TextChannel& channel);
// The same into line, whose room is used again: a line that fits it needs no
// allocation.
void read_long_string(TextChannel& channel, std::string& line);

// Consumes up to and including the next LF; nothing at the end of input.
void skip_line(TextChannel& channel);

// Writes every byte of the source from its position to its physical end, a
// byte 26 and all that follows it included, unchanged to the destination. A
// refused block, or a destination that cannot write, ends the copy there.
void copy_unread_bytes(TextChannel& source, TextChannel& destination);

// Skips bytes of 32 and below and takes the bytes above 32 that follow, at
// most limit of them; the byte that ends the token stays unread. Empty when
// the end of input was met first. The text lies in the channel's buffer when
// the token ends inside it, in token otherwise, and holds until the next
// operation on the channel. Used by the number reads.
std::string_view read_number_token(TextChannel& channel, std::size_t limit,
                                   char* token);

// A number read with a token of at most token_limit bytes, converted by parse
// (a value or nothing). At the end of input it gives 0 and stores nothing; a
// token that does not convert stores code 106 and gives 0.
template <std::size_t token_limit, typename Parse,
          typename Value = typename std::invoke_result_t<
              Parse, std::string_view>::value_type>
Value read_number(TextChannel& channel, Parse parse) {
  char token[token_limit];
  const auto text = read_number_token(channel, token_limit, token);
  if (text.empty()) return Value{};
  const auto value = parse(text);
  if (!value) {
    pending_io_code = io_code::invalid_number;
    return Value{};
  }
  return *value;
}

// Writes the text, handing each full buffer to the platform; a refused block
// drops the rest of the text.
void write_text(TextChannel& channel, std::string_view text);
void write_char(TextChannel& channel, char c);
void write_integer(TextChannel& channel, std::int32_t value);
// The value in fixed notation with the decimals, or scientific notation for
// negative decimals and large values, in a field of the width.
void write_real(TextChannel& channel, Extended value, std::int32_t width,
                std::int32_t decimals);
// Hands the buffer on when the channel's statement flush is on; stores code
// 103 on a closed channel other than standard_output.
void end_write_statement(TextChannel& channel);
// CR LF, and the end of the statement.
void write_line_end(TextChannel& channel);

// Hands the bytes that the buffer of a channel open for writing holds to the
// platform; a refusal stores its code, drops them and gives false. A write
// the user's request to stop cut short stores its code and gives false too,
// but keeps the bytes the platform did not take, and only those, for the end
// of the run: nothing is written twice and nothing buffered is lost. The
// buffer stays as full as it was, so no later write of the statement adds
// to it; the platform refuses each flush until the end takes the request.
bool flush_buffer(TextChannel& channel);

// The pending code, which it sets back to 0.
std::int32_t take_io_code();

// Fills at most max bytes of the line into text; used by both text reads.
std::size_t read_line_piece(TextChannel& channel, char* text, std::size_t max);

template <int N>
ShortString<N> read_short_string(TextChannel& channel) {
  ShortString<N> s;
  s.length =
      static_cast<std::uint8_t>(read_line_piece(channel, s.bytes.data(), N));
  return s;
}

}  // namespace runtime
