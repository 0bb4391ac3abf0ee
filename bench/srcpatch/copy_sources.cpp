// The limit srcpatch is held against: the same files, the same scratch file,
// delete and rename, the same 128-byte block reads and writes and the same
// flushes to the disk through the same platform layer, but a plain copy with
// no text work at all.
//
//   copy_sources   (in the folder of the sources, as srcpatch runs)
#include <array>
#include <string>
#include <unordered_set>

#include "platform.h"

using namespace runtime;

namespace {

constexpr std::string_view scratch_name = "out.txt";

bool copy_blocks(PlatformHandle from, PlatformHandle to) {
  std::array<std::uint8_t, platform_block_limit> block;
  for (;;) {
    const auto read = platform_read(from, block.data(), block.size());
    if (read.error != 0) return false;
    if (read.count == 0) return true;
    if (platform_write(to, block.data(), read.count).error != 0) return false;
  }
}

bool copy_in_place(const std::string& name) {
  const auto source = platform_open_for_reading(name);
  if (source.error != 0) return false;
  const std::string scratch(scratch_name);
  const auto copy =
      platform_create_for_writing(scratch, CreateMode::create_new);
  if (copy.error != 0) return false;
  const bool copied = copy_blocks(source.handle, copy.handle);
  return copied && platform_close(source.handle) == 0 &&
         platform_flush_file(copy.handle) == 0 &&
         platform_close(copy.handle) == 0 && platform_delete(name) == 0 &&
         platform_rename(scratch, name) == 0 &&
         platform_flush_folder_of(name) == 0;
}

}  // namespace

int main() {
  FolderSearch search{};
  FolderEntry entry;
  if (platform_find_first("*.dpr", file_attribute::archive, search, entry) !=
      0) {
    platform_exit(0);
  }
  // The search may list a copied file again under its name; told as srcpatch
  // tells it, by a hash set.
  std::unordered_set<std::string> copied;
  do {
    if (copied.contains(entry.name)) continue;
    if (!copy_in_place(entry.name)) platform_exit(1);
    copied.insert(entry.name);
  } while (platform_find_next(search, entry) == 0);
  platform_find_close(search);
  platform_exit(0);
}
