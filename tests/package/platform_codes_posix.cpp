/*
 * Joins two fixed codes with those of the errno table, read afresh on each call.
 */
#include "platform_codes.h"
#include "platform_posix.h"

std::vector<std::int32_t> platform_codes() {
  std::vector<std::int32_t> codes = {runtime::io_code::general_failure,
                                     runtime::io_code::already_exists};
  // Codes shared by several rows repeat, harmlessly for a membership check.
  for (const auto& row : runtime::errno_codes) codes.push_back(row.code);
  return codes;
}
