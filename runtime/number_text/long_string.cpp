/*
 * Bounds positions counted from 1, then turns them into the offsets std::string takes.
 */
#include "long_string.h"

#include <algorithm>

namespace runtime {

std::int32_t position_of(std::string_view text, std::string_view s) {
  // find would place an empty text at offset 0, giving 1.
  const auto found = text.empty() ? std::string_view::npos : s.find(text);
  return found == std::string_view::npos ? 0
                                         : static_cast<std::int32_t>(found + 1);
}

std::string first_characters(std::string_view s, std::int32_t n) {
  // A negative n, cast to size_t, would take the whole text.
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

void remove_characters(std::string& s, std::int32_t position, std::int32_t n) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (n <= 0 || position < 1 || position > size) return;
  // Of 5 bytes, position 4 and n = 10 remove 2.
  const auto count = std::min<std::int64_t>(n, size - position + 1);
  s.erase(static_cast<std::size_t>(position - 1),
          static_cast<std::size_t>(count));
}

void insert_text(std::string& s, std::string_view text, std::int32_t position) {
  const auto size = static_cast<std::int64_t>(s.size());
  // Positions below 1 insert at the front, those past the end append.
  const auto at = std::clamp<std::int64_t>(position, 1, size + 1);
  s.insert(static_cast<std::size_t>(at - 1), text);
}

}  // namespace runtime
