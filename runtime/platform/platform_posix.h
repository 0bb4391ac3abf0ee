// What the POSIX platform layer keeps apart from platform.h for its own
// tests: the errno values it names, with the system's code for each. Any
// other errno is io_code::general_failure, and a rename onto a name that
// exists is io_code::already_exists.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>

#include "error_numbers.h"

namespace runtime {

struct ErrnoCode {
  int posix;
  std::int32_t code;
};

inline constexpr std::array<ErrnoCode, 16> errno_codes = {{
    {ENOENT, io_code::file_not_found},
    {ENOTDIR, io_code::path_not_found},
    {EMFILE, io_code::too_many_open_files},
    {ENFILE, io_code::too_many_open_files},
    {EACCES, io_code::access_denied},
    {EPERM, io_code::access_denied},
    {EROFS, io_code::access_denied},
    {EBADF, io_code::invalid_handle},
    {EBUSY, io_code::sharing_violation},
    {ETXTBSY, io_code::sharing_violation},
    {EEXIST, io_code::file_exists},
    {ENOSPC, io_code::disk_full},
    {EFBIG, io_code::file_too_large},
    {ENAMETOOLONG, io_code::file_name_too_long},
    {EISDIR, io_code::access_denied},
    {EPIPE, io_code::pipe_being_closed},
}};

}  // namespace runtime
