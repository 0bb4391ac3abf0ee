#include <windows.h>

#include "platform_codes.h"
#include "platform_types.h"

// The system's numbers pass as they are; the layer gives these itself: a
// standard stream the process has none of, a write that takes nothing, and
// a name with no form on the other side of the boundary.
std::vector<std::int32_t> platform_codes() {
  return {runtime::io_code::invalid_handle, runtime::io_code::write_fault,
          ERROR_NO_UNICODE_TRANSLATION};
}
