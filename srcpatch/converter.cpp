#include "converter.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "error_layer.h"
#include "file_operations.h"
#include "long_string.h"
#include "program_frame.h"

using namespace runtime;

namespace srcpatch {

std::string current_line;
TextChannel source_file;
TextChannel scratch_file;

namespace {

// The marks a line holds, each occurring anywhere in it, byte for byte.
struct LineMarks {
  bool end_mark = false;
  bool program_word = false;
  bool heading_mark = false;
};

template <std::size_t N>
bool holds_one_of(std::string_view line,
                  const std::array<std::string_view, N>& marks) {
  return std::any_of(marks.begin(), marks.end(), [line](std::string_view mark) {
    return line.find(mark) != std::string_view::npos;
  });
}

LineMarks marks_of(std::string_view line) {
  return {.end_mark = holds_one_of(line, end_marks),
          .program_word = holds_one_of(line, program_words),
          .heading_mark = holds_one_of(line, heading_marks)};
}

bool source_ended() {
  begin_step(Step::read_source);
  const bool ended = at_end(source_file);
  check_io();
  return ended;
}

// The next line of source_file, whatever its length, without its line end.
void read_current_line() {
  read_long_string(source_file, current_line);
  skip_line(source_file);
  check_io();
}

// ";" closes the statement before the line, and the pause stands on a line
// of its own.
void write_pause() {
  write_char(scratch_file, separator);
  write_line_end(scratch_file);
  check_io();
  write_text(scratch_file, pause_statement);
  write_line_end(scratch_file);
  check_io();
}

void write_line_text(std::string_view text) {
  write_text(scratch_file, text);
  end_write_statement(scratch_file);
  check_io();
}

// The texts around the line and the line itself, as its marks call for;
// line ends go before lines, never after them.
void convert_line(std::string_view line) {
  begin_step(Step::write_scratch);
  const LineMarks marks = marks_of(line);
  if (marks.end_mark) {
    write_pause();
  } else if (!marks.program_word) {
    write_line_end(scratch_file);
    check_io();
  }
  write_line_text(line);
  if (marks.heading_mark) {
    write_line_end(scratch_file);
    check_io();
    write_line_text(console_directive);
  }
}

// The search pattern's extension, in any letter case, and no longer one:
// a pattern may also match longer extensions through their short names.
bool has_project_extension(std::string_view name) {
  constexpr auto extension = search_pattern.substr(search_pattern.rfind('.'));
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const auto found = name.substr(dot);
  return std::equal(found.begin(), found.end(), extension.begin(),
                    extension.end(), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

void convert_project_file(const std::string& name) {
  begin_step(Step::open_source, name);
  runtime::bind(source_file, name);
  open_for_reading(source_file);
  check_io();

  // Created only if it does not exist: an "out.txt" already in the folder is
  // not ours, and is never overwritten or deleted.
  begin_step(Step::create_scratch);
  runtime::bind(scratch_file, scratch_file_name);
  open_for_writing(scratch_file, CreateMode::create_new);
  check_io();
  // Before a byte is written: the conversion is never more open than its
  // source.
  begin_step(Step::give_access);
  copy_access(source_file, scratch_file);
  check_io();

  while (!source_ended()) {
    read_current_line();
    convert_line(current_line);
  }
  // What follows a byte 26 is no text to convert, but it is the user's.
  begin_step(Step::copy_rest);
  copy_unread_bytes(source_file, scratch_file);
  end_write_statement(scratch_file);
  check_io();

  begin_step(Step::close_source);
  close_channel(source_file);
  check_io();
  // The conversion is on the disk before its source is deleted.
  begin_step(Step::flush_scratch);
  flush_to_disk(scratch_file);
  check_io();
  begin_step(Step::close_scratch);
  close_channel(scratch_file);
  check_io();

  begin_step(Step::delete_source);
  delete_file(source_file);
  check_io();

  begin_step(Step::rename_scratch);
  rename_file(scratch_file, name);
  check_io();
  begin_step(Step::flush_folder);
  flush_folder(scratch_file);
  check_io();
}

void convert_folder() {
  FolderSearch search{};
  FolderEntry entry;
  begin_step(Step::list_folder);
  const bool found =
      find_first_entry(search_pattern, search_filter, search, entry) == 0;
  // A folder that cannot be listed is no folder without project files.
  check_io();
  if (!found) end_program(0);
  // The search may list a converted file again under its name; a hash set
  // tells so in the same time however many files the folder holds.
  std::unordered_set<std::string> converted;
  do {
    if (has_project_extension(entry.name) && !converted.contains(entry.name)) {
      convert_project_file(entry.name);
      converted.insert(entry.name);
    }
    begin_step(Step::list_folder);
  } while (find_next_entry(search, entry) == 0);
  check_io();
  close_search(search);
  end_program(0);
}

}  // namespace srcpatch

void run_srcpatch() {
  srcpatch::start_error_layer();
  try {
    // No file opened later takes the place of a closed standard stream,
    // where a report would be written into it.
    srcpatch::begin_step(srcpatch::Step::guard_streams);
    guard_standard_streams();
    check_io();
    srcpatch::convert_folder();
  } catch (const srcpatch::RaisedError& raised) {
    srcpatch::report_unhandled_error(*raised.error, raised.location);
  }
}
