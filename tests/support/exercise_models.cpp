#include "exercise_models.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "reading_model.h"

namespace {

constexpr std::string_view prompt_line = "vuvedete ime: \r\n";
constexpr std::string_view line_end = "\r\n";

// The bytes a character takes when the text begins with a well-formed UTF-8
// one, 0 otherwise: decoded, its number must need every byte it takes, be no
// surrogate and lie at most at U+10FFFF.
std::size_t utf8_character_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t number = 0;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    number = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    number = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    number = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0u) != 0x80u) return 0;
    number = (number << 6) | (byte & 0x3Fu);
  }
  // The smallest number that needs each length.
  constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = number >= 0xD800 && number <= 0xDFFF;
  if (number < smallest[length] || number > 0x10FFFF || surrogate) return 0;
  return length;
}

std::string_view initial_of(std::string_view part) {
  std::size_t length = 1;
  if (model_build() == "linux") {
    length = std::max<std::size_t>(utf8_character_length(part), 1);
  }
  return part.substr(0, length);
}

// The text before the first blank, taken off the front with the blank;
// nothing when there is no blank.
std::string_view take_part(std::string_view& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {};
  const std::string_view part = text.substr(0, blank);
  text.remove_prefix(blank + 1);
  return part;
}

std::string first_line(std::string_view input) {
  const auto lines = model_lines(input);
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace

std::string_view model_build() {
  return MODEL_BUILD;
}

std::string model_initials(std::string_view name) {
  std::string result;
  for (int part_number = 0; part_number < 2; ++part_number) {
    const std::string_view part = take_part(name);
    if (!part.empty()) (result += initial_of(part)) += ". ";
  }
  return result += name;
}

std::string model_surname_replaced(std::string_view line) {
  std::string result(line);
  const std::size_t found = result.find("tarbek");
  if (found != std::string::npos) result.replace(found, 6, "lumistan");
  return result;
}

std::string model_output(Exercise exercise, std::string_view input) {
  switch (exercise) {
    case Exercise::nameinit:
      return std::string(prompt_line) + model_initials(first_line(input)) +
             std::string(line_end);
    case Exercise::namesub:
      return std::string(prompt_line) +
             model_surname_replaced(first_line(input)) + std::string(line_end);
    case Exercise::nameedit: return "Pelisa Doro\r\nPelisa Dorolumistana\r\n";
  }
  return {};
}
