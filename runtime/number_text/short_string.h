// A text of at most N bytes (N from 1 to 255) that keeps the first N bytes
// of whatever is stored in it or joined to it.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

namespace runtime {

// The longest a short string can be: a number's field, a piece of a line.
inline constexpr int short_string_limit = 255;

template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= short_string_limit);
  std::uint8_t length = 0;
  std::array<char, N> bytes{};
};

template <int N>
std::string_view text_of(const ShortString<N>& s) {
  return {s.bytes.data(), s.length};
}

template <int N>
void append_text(ShortString<N>& s, std::string_view text) {
  const auto room = static_cast<std::size_t>(N - s.length);
  const auto taken = std::min(room, text.size());
  std::copy_n(text.data(), taken, s.bytes.data() + s.length);
  s.length = static_cast<std::uint8_t>(s.length + taken);
}

template <int N>
void assign_text(ShortString<N>& s, std::string_view text) {
  s.length = 0;
  append_text(s, text);
}

template <int N>
ShortString<N> short_string(std::string_view text) {
  ShortString<N> s;
  append_text(s, text);
  return s;
}

// Byte by byte as unsigned values; a text that begins another is smaller.
inline std::strong_ordering compare_texts(std::string_view a,
                                          std::string_view b) {
  const auto common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

template <int N, int M>
std::strong_ordering operator<=>(const ShortString<N>& a,
                                 const ShortString<M>& b) {
  return compare_texts(text_of(a), text_of(b));
}

template <int N, int M>
bool operator==(const ShortString<N>& a, const ShortString<M>& b) {
  return text_of(a) == text_of(b);
}

}  // namespace runtime
