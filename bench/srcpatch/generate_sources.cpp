// Writes a folder of Pascal program sources for the srcpatch benchmark, the
// same bytes on every build: COUNT files of about 48 KB each, every tenth
// with LF line ends, every hundredth with one line of 200 KB; about 50 MB in
// all for 1000 files. The folder must exist.
//
//   generate_sources FOLDER [COUNT]   (1000 when no count is given)
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "integer_text.h"
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace {

constexpr std::int32_t default_file_count = 1000;
constexpr std::size_t file_size = 48 * 1024;
constexpr std::size_t long_line_size = 200 * 1024;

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

void write_source(std::string_view folder, std::int32_t number,
                  Random& random) {
  SourceWriter writer{{}, number % 10 == 9 ? "\n" : "\r\n", 0};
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
  if (number % 100 == 0) {
    write_line(writer,
               "  writeln('" + std::string(long_line_size, 'x') + "');");
  }
  while (writer.written < file_size) {
    write_line(writer, body_lines[below(random, body_lines.size())]);
  }
  write_line(writer, "end.");
  close_channel(writer.file);
  check_io();
}

}  // namespace

int main(int argc, char** argv) {
  program_start();
  if (argc < 2) end_program(2);
  const std::int32_t count =
      argc > 2 ? static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 10))
               : default_file_count;
  Random random{2024};
  for (std::int32_t number = 0; number < count; ++number) {
    write_source(argv[1], number, random);
  }
  end_program(0);
}
