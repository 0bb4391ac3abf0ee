// The search of the current folder for the names that match a wildcard
// pattern, through the platform's own search: only entries that the
// attribute filter admits are yielded. A search that finds nothing is no
// failure; one that cannot look, or whose listing fails part-way, stores
// the platform's code, as a failed channel operation does.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform_types.h"

namespace runtime {

// Status 0 and the first admitted entry; any other status when there is
// none or the search failed, and then the search is closed.
std::int32_t find_first_entry(std::string_view pattern, std::uint32_t filter,
                              FolderSearch& search, FolderEntry& entry);
// Status 0 and the next admitted entry; any other status when there is none
// or the listing failed.
std::int32_t find_next_entry(FolderSearch& search, FolderEntry& entry);
void close_search(FolderSearch& search);

}  // namespace runtime
