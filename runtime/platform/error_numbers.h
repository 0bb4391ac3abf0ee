// The I/O codes of the operating system, each named once: the 32-bit
// Windows error numbers that the platform layer reports on every platform.
// The text channels add codes of their own. A code becomes a run-time error
// number by its low 8 bits.
#pragma once

#include <cstdint>

namespace runtime {

namespace io_code {

inline constexpr std::int32_t file_not_found = 2;
inline constexpr std::int32_t path_not_found = 3;
inline constexpr std::int32_t too_many_open_files = 4;
inline constexpr std::int32_t access_denied = 5;
inline constexpr std::int32_t invalid_handle = 6;
inline constexpr std::int32_t no_more_files = 18;
inline constexpr std::int32_t write_fault = 29;
inline constexpr std::int32_t general_failure = 31;
inline constexpr std::int32_t sharing_violation = 32;
inline constexpr std::int32_t file_exists = 80;
inline constexpr std::int32_t disk_full = 112;
inline constexpr std::int32_t already_exists = 183;
inline constexpr std::int32_t file_name_too_long = 206;
inline constexpr std::int32_t file_too_large = 223;
inline constexpr std::int32_t pipe_being_closed = 232;
// A read or write cut short, or refused, by the user's request to stop.
inline constexpr std::int32_t cancelled = 1223;

}  // namespace io_code

}  // namespace runtime
