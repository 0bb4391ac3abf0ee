// The conversion of one source: srcpatch, run on a folder that holds one
// project file with the fuzzed bytes, ends normally, leaves no scratch file,
// and writes a text that gives back the source's lines, as an independent
// splitting reads them, once the pieces it inserts are taken out, followed
// by the source's bytes from its first byte 26 on, unchanged; and all of it
// is on the disk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "converter.h"
#include "platform_double.h"
#include "reading_model.h"
#include "text_channel.h"

using namespace runtime;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

template <std::size_t N>
bool holds_any(const std::string& line,
               const std::array<std::string_view, N>& marks) {
  for (const auto mark : marks) {
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

// Takes the piece off the front of the text; false when it is not there.
bool take(std::string_view& text, std::string_view piece) {
  if (!text.starts_with(piece)) return false;
  text.remove_prefix(piece.size());
  return true;
}

// Walks the converted text line by line of the source: the pieces each line
// calls for must stand around it, and the line itself between them; what
// the lines do not hold ends it.
void check_conversion(std::string_view converted, std::string_view source) {
  const auto lines = model_lines(source);
  for (const auto& line : lines) {
    if (holds_any(line, srcpatch::end_marks)) {
      require(take(converted, ";\r\nreadln\r\n"));
    } else if (!holds_any(line, srcpatch::program_words)) {
      require(take(converted, "\r\n"));
    }
    require(take(converted, line));
    if (holds_any(line, srcpatch::heading_marks)) {
      require(take(converted, "\r\n{$Apptype console}"));
    }
  }
  require(converted == source.substr(model_readable(source).size()));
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
  check_conversion(converted->bytes, source);
  return 0;
}
