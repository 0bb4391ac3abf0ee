// What is done to the file of a channel as a whole, by its name or its
// handle: delete, rename, flush to the disk, copy of access. Each stores a
// failure's code in pending_io_code, as every channel operation does.
#pragma once

#include <string_view>

#include "text_channel.h"

namespace runtime {

// Deletes the file of the channel's name; the channel is expected to be
// closed.
void delete_file(TextChannel& channel);
// Renames the file of a closed channel, which then bears the new name.
void rename_file(TextChannel& channel, std::string_view new_name);

// Writes out the buffer of a channel open for writing and has the platform
// put every byte of its file on the disk, where a power cut cannot take them.
void flush_to_disk(TextChannel& channel);
// Has the platform put the folder that holds the channel's file on the disk,
// with the file's name as it now stands there.
void flush_folder(TextChannel& channel);

// Gives the file of an open channel the permissions, owner and group of the
// model's file, as far as the platform may: code 103 when either is not
// open.
void copy_access(const TextChannel& model, TextChannel& channel);

}  // namespace runtime
