// The conversion of one source: srcpatch, run on a folder that holds one
// project file with the fuzzed bytes, ends normally, leaves no scratch file,
// and writes the source's lines, as an independent splitting reads them,
// each with the pieces its marks call for, followed by the source's bytes
// from its first byte 26 on, unchanged; and all of it is on the disk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion_model.h"
#include "converter.h"
#include "platform_double.h"
#include "text_channel.h"

using namespace runtime;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  reset_platform_double();
  take_io_code();
  put_file("fuzz.dpr", source);
  std::int32_t code = -1;
  try {
    run_srcpatch();
  } catch (const PlatformExit& exit) {
    code = exit.code;
  }
  require(code == 0);
  require(platform_double.boxes.empty());
  require(find_file("out.txt") == nullptr);
  require(platform_double.open_files.empty());
  const DoubleFile* converted = find_file("fuzz.dpr");
  require(converted != nullptr);
  require(converted->bytes_on_disk == converted->bytes);
  require(converted->bytes == model_conversion(source));
  return 0;
}
