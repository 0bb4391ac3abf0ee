// The codes that the build's platform layer names: the ones it gives of its
// own choosing, beside the system's numbers that it hands on.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::int32_t> platform_codes();
