/*
 * Passes each call of a folder search to the platform layer with the caller's FolderSearch.
 */
#include "folder_search.h"

#include <string>

namespace runtime {

std::int32_t find_first_entry(std::string_view pattern, std::uint32_t filter,
                              FolderSearch& search, FolderEntry& entry) {
  // Copied because a view need not end in a null.
  return platform_find_first(std::string(pattern), filter, search, entry);
}

std::int32_t find_next_entry(FolderSearch& search, FolderEntry& entry) {
  return platform_find_next(search, entry);
}

void close_search(FolderSearch& search) {
  platform_find_close(search);
}

}  // namespace runtime
