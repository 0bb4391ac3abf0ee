// What srcpatch makes of a source, from the source's lines as the reading
// model splits them: each line with the texts its marks call for around
// it, then the bytes from the first byte 26 on, unchanged. For the
// converter's tests and its fuzz target.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "converter.h"
#include "reading_model.h"

template <std::size_t N>
bool holds_any(const std::string& line,
               const std::array<std::string_view, N>& marks) {
  for (const auto mark : marks) {
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

inline std::string model_conversion(std::string_view source) {
  std::string text;
  for (const auto& line : model_lines(source)) {
    if (holds_any(line, srcpatch::end_marks)) {
      text += ";\r\nreadln\r\n";
    } else if (!holds_any(line, srcpatch::program_words)) {
      text += "\r\n";
    }
    text += line;
    if (holds_any(line, srcpatch::heading_marks)) {
      text += "\r\n{$Apptype console}";
    }
  }
  text += source.substr(model_readable(source).size());
  return text;
}
