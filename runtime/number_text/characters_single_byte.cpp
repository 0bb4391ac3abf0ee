/*
 * Gives the first byte, or nothing for an empty text.
 */
#include "characters.h"

namespace runtime {

std::string_view first_character(std::string_view text) {
  return text.substr(0, 1);
}

}  // namespace runtime
