/*
 * Passes a folder search through to the platform and sorts its statuses: the caller gets each one
 * unchanged, while only real failures reach pending_io_code.
 */
#include "folder_search.h"

#include <string>

#include "platform.h"
#include "text_channel.h"

namespace runtime {

namespace {

// Nothing matches, or nothing more does: the search has looked.
bool found_nothing(std::int32_t status) {
  return status == io_code::file_not_found || status == io_code::no_more_files;
}

std::int32_t stored_if_failed(std::int32_t status) {
  // Running out of matches leaves an earlier pending code in place, so a loop may end on any
  // non-zero status.
  if (status != 0 && !found_nothing(status)) pending_io_code = status;
  return status;
}

}  // namespace

std::int32_t find_first_entry(std::string_view pattern, std::uint32_t filter,
                              FolderSearch& search, FolderEntry& entry) {
  return stored_if_failed(
      platform_find_first(std::string(pattern), filter, search, entry));
}

std::int32_t find_next_entry(FolderSearch& search, FolderEntry& entry) {
  return stored_if_failed(platform_find_next(search, entry));
}

void close_search(FolderSearch& search) {
  platform_find_close(search);
}

}  // namespace runtime
