// The floor under srcpatch's own work: the same files, scratch file,
// flushes, delete and rename, read and written through the same text
// channels in the same 128-byte blocks, but each source copied unchanged.
// What srcpatch costs above this is its conversion; what this costs above
// copy_sources is the channels.
//
//   channel_copy   (in the folder of the sources, as srcpatch runs)
#include <algorithm>
#include <string>
#include <vector>

#include "folder_search.h"
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace {

constexpr std::string_view scratch_name = "out.txt";

void copy_in_place(const std::string& name) {
  TextChannel source;
  TextChannel scratch;
  runtime::bind(source, name);
  open_for_reading(source);
  check_io();
  runtime::bind(scratch, scratch_name);
  open_for_writing(scratch, CreateMode::create_new);
  check_io();
  copy_unread_bytes(source, scratch);
  check_io();
  close_channel(source);
  check_io();
  flush_to_disk(scratch);
  check_io();
  close_channel(scratch);
  check_io();
  delete_file(source);
  check_io();
  rename_file(scratch, name);
  check_io();
  flush_folder(scratch);
  check_io();
}

}  // namespace

int main() {
  program_start();
  FolderSearch search{};
  FolderEntry entry;
  if (find_first_entry("*.dpr", file_attribute::archive, search, entry) != 0) {
    end_program(0);
  }
  // The search may list a copied file again under its name.
  std::vector<std::string> copied;
  do {
    if (std::find(copied.begin(), copied.end(), entry.name) != copied.end()) {
      continue;
    }
    copy_in_place(entry.name);
    copied.push_back(entry.name);
  } while (find_next_entry(search, entry) == 0);
  close_search(search);
  end_program(0);
}
