/*
 * Acts on a channel's file by name, or by handle where the channel must be open. The channel's
 * mode is checked before the platform is called, and the outcome goes to store_code.
 */
#include "file_operations.h"

#include <string>

#include "platform.h"

namespace runtime {

void delete_file(TextChannel& channel) {
  if (channel.mode == ChannelMode::not_bound) {
    store_code(io_code::not_bound);
    return;
  }
  store_code(platform_delete(channel.name));
}

void rename_file(TextChannel& channel, std::string_view new_name) {
  // An open channel is refused too, with the same code 102 as an unbound one.
  if (channel.mode != ChannelMode::closed) {
    store_code(io_code::not_bound);
    return;
  }
  const std::string name(new_name);
  const auto error = platform_rename(channel.name, name);
  store_code(error);
  // After a failed rename the channel keeps its old name.
  if (error == 0) channel.name = name;
}

void flush_to_disk(TextChannel& channel) {
  // Buffered bytes must reach the platform first; a failure here has already stored its code.
  if (!ready_for(channel, ChannelMode::writing) || !flush_buffer(channel)) {
    return;
  }
  store_code(platform_flush_file(channel.handle));
}

void flush_folder(TextChannel& channel) {
  if (channel.mode == ChannelMode::not_bound) {
    store_code(io_code::not_bound);
    return;
  }
  store_code(platform_flush_folder_of(channel.name));
}

void copy_access(const TextChannel& model, TextChannel& channel) {
  if (!is_open(model) || !is_open(channel)) {
    store_code(io_code::not_open);
    return;
  }
  store_code(platform_copy_access(model.handle, channel.handle));
}

}  // namespace runtime
