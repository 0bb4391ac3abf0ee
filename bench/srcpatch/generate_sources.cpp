// Writes a folder of Pascal program sources for the srcpatch benchmark, the
// same bytes on every build, in one of two shapes: "project", a realistic
// project folder of 20 sources of 2 to 31 KB with CR LF line ends, and
// "large", 1000 sources of 48 KB (about 50 MB), every tenth with LF line
// ends and every hundredth with one line of 200 KB. The folder must exist.
//
//   generate_sources FOLDER project|large
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "integer_text.h"
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace {

constexpr std::size_t long_line_size = 200 * 1024;

// The last file of every line_feed_files has LF line ends, the first of
// every long_line_files a line of 200 KB; 0 for none.
struct FolderShape {
  std::string_view name;
  std::int32_t file_count;
  std::size_t smallest_file;
  std::size_t largest_file;
  std::int32_t line_feed_files;
  std::int32_t long_line_files;
};

constexpr std::array<FolderShape, 2> folder_shapes = {{
    {"project", 20, 2 * 1024, 31 * 1024, 0, 0},
    {"large", 1000, 48 * 1024, 48 * 1024, 10, 100},
}};

// Ordinary lines, with a mark now and then inside a comment or a text.
constexpr std::array<std::string_view, 12> body_lines = {
    "  total := total + i * 2;",
    "  if total > 1000 then total := total mod 97;",
    "  writeln('Line ', i, ' of the report: ', total);",
    "  for i := 1 to 10 do",
    "    begin",
    "      values[i] := values[i - 1] + i;",
    "    end;",
    "  { the programs of this unit share these values }",
    "  name := 'Stara Zagora';",
    "  { see the end. of the table }",
    "  readln(name);",
    "  Inc(total);",
};

struct Random {
  std::uint64_t state;
};

// A 64-bit linear congruential generator: the same sources on every build.
std::size_t below(Random& random, std::size_t bound) {
  random.state = random.state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::size_t>((random.state >> 33) % bound);
}

struct SourceWriter {
  TextChannel file;
  std::string_view line_end;
  std::size_t written;
};

void write_line(SourceWriter& writer, std::string_view text) {
  write_text(writer.file, text);
  write_text(writer.file, writer.line_end);
  writer.written += text.size() + writer.line_end.size();
}

std::string file_name(std::string_view folder, std::int32_t number) {
  auto digits = std::string(text_of(integer_text(number + 10000, 0)));
  return std::string(folder) + "/source_" + digits.substr(1) + ".dpr";
}

// The sizes of a folder's files spread evenly from its smallest to its
// largest.
std::size_t file_size(const FolderShape& shape, std::int32_t number) {
  const auto span = shape.largest_file - shape.smallest_file;
  const auto steps =
      static_cast<std::size_t>(std::max(shape.file_count - 1, 1));
  return shape.smallest_file + span * static_cast<std::size_t>(number) / steps;
}

void write_source(std::string_view folder, const FolderShape& shape,
                  std::int32_t number, Random& random) {
  const bool line_feeds =
      shape.line_feed_files != 0 &&
      number % shape.line_feed_files == shape.line_feed_files - 1;
  SourceWriter writer{{}, line_feeds ? "\n" : "\r\n", 0};
  runtime::bind(writer.file, file_name(folder, number));
  open_for_writing(writer.file);
  check_io();
  const auto number_text = integer_text(number, 0);
  write_line(writer,
             "program Source" + std::string(text_of(number_text)) + ";");
  write_line(writer, "var");
  write_line(writer, "  i, total: Integer;");
  write_line(writer, "  name: string;");
  write_line(writer, "begin");
  if (shape.long_line_files != 0 && number % shape.long_line_files == 0) {
    write_line(writer,
               "  writeln('" + std::string(long_line_size, 'x') + "');");
  }
  while (writer.written < file_size(shape, number)) {
    write_line(writer, body_lines[below(random, body_lines.size())]);
  }
  write_line(writer, "end.");
  close_channel(writer.file);
  check_io();
}

const FolderShape* shape_named(std::string_view name) {
  for (const auto& shape : folder_shapes) {
    if (shape.name == name) return &shape;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  program_start();
  const FolderShape* shape = argc == 3 ? shape_named(argv[2]) : nullptr;
  if (shape == nullptr) end_program(2);
  Random random{2024};
  for (std::int32_t number = 0; number < shape->file_count; ++number) {
    write_source(argv[1], *shape, number, random);
  }
  end_program(0);
}
