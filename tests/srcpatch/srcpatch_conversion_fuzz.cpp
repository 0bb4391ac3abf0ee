// The conversion of one source: srcpatch, run on a folder that holds one
// project file with the fuzzed bytes, ends normally, leaves no scratch file,
// and writes the source's lines, as an independent splitting reads them,
// each with the pieces its marks call for, followed by the source's bytes
// from its first byte 26 on, unchanged; and all of it is on the disk.
// An input that begins with the byte 255 has a run of at least 65,536 bytes
// put into the middle of the rest, so that now and then a line is longer
// than 16 bits can count and its marks lie past that.
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion_model.h"
#include "converter.h"
#include "fuzz_target.h"
#include "platform_double.h"
#include "program_flow.h"
#include "text_channel.h"

using namespace runtime;

namespace {

constexpr std::uint8_t stretch_mark = 255;
constexpr std::size_t stretch_length = 65536;

std::string source_of(FuzzInput bytes) {
  std::string source(input_text(bytes));
  if (source.size() < 2 || bytes[0] != stretch_mark) return source;
  const auto extra = static_cast<std::size_t>(bytes[1]);
  source.erase(0, 2);
  source.insert(source.size() / 2, stretch_length + extra, 'w');
  return source;
}

}  // namespace

void check_input(FuzzInput bytes) {
  const std::string source = source_of(bytes);
  reset_platform_double();
  put_file("fuzz.dpr", source);
  require(run_program_flow(runtime::ProgramKind::windowless, run_srcpatch) ==
          0);
  require(platform_double.boxes.empty());
  require(find_file("out.txt") == nullptr);
  require(platform_double.open_files.empty());
  const DoubleFile* converted = find_file("fuzz.dpr");
  require(converted != nullptr);
  require(converted->bytes_on_disk == converted->bytes);
  require(converted->bytes == model_conversion(source));
}
