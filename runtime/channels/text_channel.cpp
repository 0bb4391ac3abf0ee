#include "text_channel.h"

#include <algorithm>
#include <cstring>

#include "integer_text.h"
#include "platform.h"

namespace runtime {

TextChannel standard_input{.name = {}, .mode = ChannelMode::closed};
TextChannel standard_output{.name = {}, .mode = ChannelMode::closed};
std::int32_t pending_io_code = 0;

namespace {

constexpr int end_of_input = -1;

void start_using(TextChannel& channel, PlatformHandle handle,
                 ChannelMode mode) {
  channel.handle = handle;
  channel.mode = mode;
  channel.statement_flush = false;
  channel.input_ended = false;
  channel.position = 0;
  channel.fill = 0;
}

// Gives false when bytes were dropped or the channel cannot write.
bool write_bytes(TextChannel& channel, std::string_view text) {
  if (!ready_for(channel, ChannelMode::writing)) return false;
  while (!text.empty()) {
    const auto room = channel_buffer_size - channel.fill;
    const auto count = std::min<std::size_t>(room, text.size());
    std::memcpy(channel.buffer.data() + channel.fill, text.data(), count);
    channel.fill += static_cast<std::uint32_t>(count);
    text.remove_prefix(count);
    // A refused block drops the rest of this write too.
    if (channel.fill == channel_buffer_size && !flush_buffer(channel)) {
      return false;
    }
  }
  return true;
}

int refill(TextChannel& channel) {
  channel.position = 0;
  channel.fill = 0;
  if (channel.input_ended) return end_of_input;
  const auto result =
      platform_read(channel.handle, channel.buffer.data(), channel_buffer_size);
  if (result.error != 0) {
    store_code(result.error);
    return end_of_input;
  }
  if (result.count == 0) {
    channel.input_ended = true;
    return end_of_input;
  }
  channel.fill = result.count;
  return channel.buffer[0];
}

// The next byte without consuming it, or end_of_input. The byte 26 is the end
// of the input and is never consumed, so every later read meets it again.
int next_byte(TextChannel& channel) {
  const int byte = channel.position < channel.fill
                       ? channel.buffer[channel.position]
                       : refill(channel);
  return byte == end_of_input_byte ? end_of_input : byte;
}

// Refills the buffer when it is used up; false at the physical end of the
// input or after a failed read.
bool has_unread_byte(TextChannel& channel) {
  return channel.position < channel.fill || refill(channel) != end_of_input;
}

// The first unread byte; only when the buffer holds one.
std::uint8_t unread_byte(const TextChannel& channel) {
  return channel.buffer[channel.position];
}

// How many unread bytes of the buffer, at most max, keep holds for from the
// position on. The reads scan the buffer in such runs, so that no refill
// test and no store to the channel is made for each byte.
template <typename Keep>
std::uint32_t buffered_run(const TextChannel& channel, std::size_t max,
                           Keep keep) {
  const auto* bytes = channel.buffer.data() + channel.position;
  const auto available =
      std::min<std::size_t>(channel.fill - channel.position, max);
  std::uint32_t count = 0;
  while (count < available && keep(bytes[count])) ++count;
  return count;
}

// What number reads skip; the byte 26 is the end of input, not a blank.
bool is_blank(std::uint8_t byte) {
  return byte <= ' ' && byte != end_of_input_byte;
}

bool is_before_line_feed(std::uint8_t byte) {
  return byte != '\n' && byte != end_of_input_byte;
}

// Not LF, CR or the byte 26: the bytes that end a run of line text.
bool is_line_text(std::uint8_t byte) {
  return byte != '\n' && byte != '\r' && byte != end_of_input_byte;
}

// A byte of a number token.
bool is_token_byte(std::uint8_t byte) {
  return byte > ' ';
}

// Takes at most max bytes of the current line, handing each run of them to
// put(bytes, count) as it goes; a lone CR is dropped, and the line end and a
// byte 26 stay unread. Gives how many bytes it took.
template <typename Put>
std::size_t take_line_piece(TextChannel& channel, std::size_t max, Put put) {
  if (!ready_for(channel, ChannelMode::reading)) return 0;
  std::size_t length = 0;
  while (length < max && has_unread_byte(channel)) {
    const auto run = buffered_run(channel, max - length, is_line_text);
    if (run != 0) put(channel.buffer.data() + channel.position, run);
    channel.position += run;
    length += run;
    if (length == max || channel.position == channel.fill) continue;
    // A CR before an LF is part of the line end; any other CR is dropped.
    if (unread_byte(channel) != '\r') break;
    ++channel.position;
  }
  return length;
}

}  // namespace

void store_code(std::int32_t code) {
  if (code != 0) pending_io_code = code;
}

bool is_open(const TextChannel& channel) {
  return channel.mode == ChannelMode::reading ||
         channel.mode == ChannelMode::writing;
}

bool ready_for(TextChannel& channel, ChannelMode mode) {
  if (channel.mode == mode) return true;
  const bool reading = mode == ChannelMode::reading;
  TextChannel& standard = reading ? standard_input : standard_output;
  if (&channel != &standard) {
    store_code(reading ? io_code::not_open_for_reading
                       : io_code::not_open_for_writing);
    return false;
  }
  if (reading) {
    open_for_reading(channel);
  } else {
    open_for_writing(channel);
  }
  return channel.mode == mode;
}

void start_text_layer() {
  standard_input.mode = ChannelMode::closed;
  standard_output.mode = ChannelMode::closed;
}

// A standard channel that was never used has nothing to close, and leaves no
// code behind.
void close_standard_channels() {
  if (is_open(standard_input)) close_channel(standard_input);
  if (is_open(standard_output)) close_channel(standard_output);
}

void guard_standard_streams() {
  store_code(platform_guard_standard_streams());
}

void bind(TextChannel& channel, std::string_view name) {
  // The whole name is kept: a name too long for the platform fails when it
  // is used, instead of naming some other file.
  channel.name.assign(name);
  channel.mode = ChannelMode::closed;
  channel.position = 0;
  channel.fill = 0;
}

void open_for_reading(TextChannel& channel) {
  if (channel.mode == ChannelMode::not_bound) {
    store_code(io_code::not_bound);
    return;
  }
  if (is_open(channel)) close_channel(channel);
  const auto opened = channel.name.empty()
                          ? platform_standard_input()
                          : platform_open_for_reading(channel.name);
  if (opened.error != 0) {
    store_code(opened.error);
    return;
  }
  start_using(channel, opened.handle, ChannelMode::reading);
}

void open_for_writing(TextChannel& channel, CreateMode mode) {
  if (channel.mode == ChannelMode::not_bound) {
    store_code(io_code::not_bound);
    return;
  }
  if (is_open(channel)) close_channel(channel);
  const bool standard = channel.name.empty();
  const auto opened = standard
                          ? platform_standard_output()
                          : platform_create_for_writing(channel.name, mode);
  if (opened.error != 0) {
    store_code(opened.error);
    return;
  }
  const auto kind = platform_device_kind(opened.handle);
  if (kind == DeviceKind::unknown) {
    if (!standard) platform_close(opened.handle);
    store_code(io_code::not_open_for_writing);
    return;
  }
  start_using(channel, opened.handle, ChannelMode::writing);
  channel.statement_flush = kind == DeviceKind::character;
}

bool flush_buffer(TextChannel& channel) {
  if (channel.mode != ChannelMode::writing || channel.fill == 0) return true;
  const auto result =
      platform_write(channel.handle, channel.buffer.data() + channel.position,
                     channel.fill - channel.position);
  store_code(result.error);
  if (result.error == io_code::cancelled) {
    channel.position += result.count;
    return false;
  }
  channel.position = 0;
  channel.fill = 0;
  return result.error == 0;
}

void close_channel(TextChannel& channel) {
  if (!is_open(channel)) {
    if (&channel != &standard_input) store_code(io_code::not_open);
    return;
  }
  if (!flush_buffer(channel)) return;
  if (!channel.name.empty()) store_code(platform_close(channel.handle));
  channel.mode = ChannelMode::closed;
}

bool at_end(TextChannel& channel) {
  if (!ready_for(channel, ChannelMode::reading)) return true;
  return next_byte(channel) == end_of_input;
}

std::string_view read_number_token(TextChannel& channel, std::size_t limit,
                                   char* token) {
  if (!ready_for(channel, ChannelMode::reading)) return {};
  do {
    if (!has_unread_byte(channel)) return {};
    channel.position += buffered_run(channel, channel_buffer_size, is_blank);
  } while (channel.position == channel.fill);
  // A token that ends inside the buffer is taken where it stands.
  const auto run = buffered_run(channel, limit, is_token_byte);
  if (run == limit || channel.position + run < channel.fill) {
    const auto* start = channel.buffer.data() + channel.position;
    channel.position += run;
    return {reinterpret_cast<const char*>(start), run};
  }
  std::size_t length = 0;
  while (length < limit && has_unread_byte(channel)) {
    const auto piece = buffered_run(channel, limit - length, is_token_byte);
    std::memcpy(token + length, channel.buffer.data() + channel.position,
                piece);
    channel.position += static_cast<std::uint32_t>(piece);
    length += piece;
    if (channel.position < channel.fill) break;
  }
  return {token, length};
}

std::int32_t read_integer(TextChannel& channel) {
  constexpr std::size_t token_limit = 32;
  return read_number<token_limit>(channel, parse_integer);
}

Extended read_real(TextChannel& channel) {
  constexpr std::size_t token_limit = 64;
  return read_number<token_limit>(channel, parse_real);
}

std::size_t read_line_piece(TextChannel& channel, char* text, std::size_t max) {
  return take_line_piece(channel, max,
                         [&](const std::uint8_t* bytes, std::size_t count) {
                           std::memcpy(text, bytes, count);
                           text += count;
                         });
}

void read_long_string(TextChannel& channel, std::string& line) {
  constexpr std::size_t piece_size = short_string_limit;
  line.clear();
  const auto append = [&](const std::uint8_t* bytes, std::size_t count) {
    line.append(reinterpret_cast<const char*>(bytes), count);
  };
  std::size_t length;
  do {
    length = take_line_piece(channel, piece_size, append);
  } while (length == piece_size);
}

std::string read_long_string(TextChannel& channel) {
  std::string line;
  read_long_string(channel, line);
  return line;
}

void skip_line(TextChannel& channel) {
  if (!ready_for(channel, ChannelMode::reading)) return;
  while (has_unread_byte(channel)) {
    channel.position +=
        buffered_run(channel, channel_buffer_size, is_before_line_feed);
    if (channel.position == channel.fill) continue;
    if (unread_byte(channel) == '\n') ++channel.position;
    return;
  }
}

void copy_unread_bytes(TextChannel& source, TextChannel& destination) {
  if (!ready_for(source, ChannelMode::reading)) return;
  // A refused block ends the copy: what came after it would leave a gap.
  bool written = true;
  while (written && has_unread_byte(source)) {
    const auto* unread = source.buffer.data() + source.position;
    written = write_bytes(
        destination, std::string_view(reinterpret_cast<const char*>(unread),
                                      source.fill - source.position));
    source.position = source.fill;
  }
}

void write_text(TextChannel& channel, std::string_view text) {
  write_bytes(channel, text);
}

void write_char(TextChannel& channel, char c) {
  write_bytes(channel, std::string_view(&c, 1));
}

void write_integer(TextChannel& channel, std::int32_t value) {
  write_text(channel, text_of(integer_text(value, 0)));
}

void write_real(TextChannel& channel, Extended value, std::int32_t width,
                std::int32_t decimals) {
  write_text(channel, text_of(real_text(value, width, decimals)));
}

void end_write_statement(TextChannel& channel) {
  switch (channel.mode) {
    case ChannelMode::writing:
      if (channel.statement_flush) flush_buffer(channel);
      return;
    case ChannelMode::reading: return;
    case ChannelMode::closed:
    case ChannelMode::not_bound:
      if (&channel != &standard_output) store_code(io_code::not_open);
      return;
  }
}

void write_line_end(TextChannel& channel) {
  write_text(channel, line_end);
  end_write_statement(channel);
}

std::int32_t take_io_code() {
  const auto code = pending_io_code;
  pending_io_code = 0;
  return code;
}

}  // namespace runtime
