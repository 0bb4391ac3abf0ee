#include "converter.h"

#include <algorithm>
#include <vector>

#include "error_layer.h"
#include "long_string.h"
#include "program_frame.h"

namespace srcpatch {

std::string current_line;
TextChannel source_file;
TextChannel scratch_file;

namespace {

template <std::size_t N>
bool holds_any(const std::string& line,
               const std::array<std::string_view, N>& marks) {
  return std::any_of(marks.begin(), marks.end(), [&](std::string_view mark) {
    return position_of(mark, line) >= 1;
  });
}

// One line of source_file into current_line, and what goes around it.
void convert_line() {
  current_line = read_long_string(source_file);
  skip_line(source_file);
  check_io();

  if (holds_any(current_line, end_marks)) {
    write_char(scratch_file, separator);
    write_line_end(scratch_file);
    check_io();
    write_text(scratch_file, pause_statement);
    write_line_end(scratch_file);
    check_io();
  } else if (!holds_any(current_line, program_words)) {
    write_line_end(scratch_file);
    check_io();
  }

  write_text(scratch_file, current_line);
  end_write_statement(scratch_file);
  check_io();

  if (holds_any(current_line, heading_marks)) {
    write_line_end(scratch_file);
    check_io();
    write_text(scratch_file, console_directive);
    end_write_statement(scratch_file);
    check_io();
  }
}

bool source_ended() {
  const bool ended = at_end(source_file);
  check_io();
  return ended;
}

}  // namespace

void convert_project_file(const std::string& name) {
  bind(source_file, name);
  open_for_reading(source_file);
  check_io();

  // Created only if it does not exist: an "out.txt" already in the folder is
  // not ours, and is never overwritten or deleted.
  bind(scratch_file, scratch_file_name);
  open_for_writing(scratch_file, CreateMode::create_new);
  check_io();

  while (!source_ended()) convert_line();

  close_channel(source_file);
  check_io();
  close_channel(scratch_file);
  check_io();

  delete_file(source_file);
  check_io();

  rename_file(scratch_file, name);
  check_io();
}

void convert_folder() {
  FolderSearch search{};
  FolderEntry entry;
  if (platform_find_first(std::string(search_pattern), search_filter, search,
                          entry) != 0) {
    end_program(0);
  }
  // The search may list a converted file again under its name.
  std::vector<std::string> converted;
  do {
    if (std::find(converted.begin(), converted.end(), entry.name) ==
        converted.end()) {
      convert_project_file(entry.name);
      converted.push_back(entry.name);
    }
  } while (platform_find_next(search, entry) == 0);
  platform_find_close(search);
  end_program(0);
}

void run_srcpatch() {
  program_start();
  start_error_layer();
  try {
    convert_folder();
  } catch (const RaisedError& raised) {
    report_unhandled_error(*raised.error, raised.location);
  }
}

}  // namespace srcpatch
