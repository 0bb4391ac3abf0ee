#include "converter.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "error_layer.h"
#include "long_string.h"
#include "program_frame.h"

using namespace runtime;

namespace srcpatch {

std::string current_line;
TextChannel source_file;
TextChannel scratch_file;

namespace {

// Which groups of marks a line holds.
struct LineMarks {
  bool end_mark = false;
  bool program_word = false;
  bool heading_mark = false;
};

constexpr std::size_t end_mark_length = 4;
constexpr std::size_t program_word_length = 7;

// The searches below rely on the shape of the marks: every end mark is four
// characters ending in "."; every program word is seven characters beginning
// with "p" or "P", and each heading mark is a program word and one blank.
constexpr bool end_marks_end_in_a_full_stop() {
  for (const auto mark : end_marks) {
    if (mark.size() != end_mark_length || !mark.ends_with('.')) return false;
  }
  return true;
}

constexpr bool heading_marks_are_program_words_and_a_blank() {
  for (std::size_t i = 0; i < program_words.size(); ++i) {
    const auto word = program_words[i];
    if (word.size() != program_word_length ||
        (word.front() != 'p' && word.front() != 'P') ||
        heading_marks[i].substr(0, program_word_length) != word ||
        heading_marks[i].size() != program_word_length + 1 ||
        !heading_marks[i].ends_with(' ')) {
      return false;
    }
  }
  return heading_marks.size() == program_words.size();
}

static_assert(end_marks_end_in_a_full_stop());
static_assert(heading_marks_are_program_words_and_a_blank());

template <std::size_t N>
bool is_one_of(std::string_view text,
               const std::array<std::string_view, N>& marks) {
  return std::find(marks.begin(), marks.end(), text) != marks.end();
}

// Every end mark ends in ".": the line is searched for that byte alone.
bool holds_end_mark(std::string_view line) {
  for (auto dot = line.find('.'); dot != std::string_view::npos;
       dot = line.find('.', dot + 1)) {
    const auto end = dot + 1;
    if (end >= end_mark_length &&
        is_one_of(line.substr(end - end_mark_length, end_mark_length),
                  end_marks)) {
      return true;
    }
  }
  return false;
}

// Every program word that begins with the letter; a heading mark is such a
// word with one blank after it, and ends the search.
void find_program_words(std::string_view line, char letter, LineMarks& marks) {
  for (auto at = line.find(letter);
       at != std::string_view::npos && !marks.heading_mark;
       at = line.find(letter, at + 1)) {
    if (!is_one_of(line.substr(at, program_word_length), program_words)) {
      continue;
    }
    marks.program_word = true;
    marks.heading_mark =
        is_one_of(line.substr(at, program_word_length + 1), heading_marks);
  }
}

// One search along the line for each byte a mark begins or ends with,
// instead of one for each of the nine marks.
LineMarks marks_of(std::string_view line) {
  LineMarks marks;
  marks.end_mark = holds_end_mark(line);
  find_program_words(line, 'p', marks);
  find_program_words(line, 'P', marks);
  return marks;
}

// One line of source_file into current_line, and what goes around it.
void convert_line() {
  read_long_string(source_file, current_line);
  skip_line(source_file);
  check_io();

  const LineMarks marks = marks_of(current_line);
  if (marks.end_mark) {
    write_char(scratch_file, separator);
    write_line_end(scratch_file);
    check_io();
    write_text(scratch_file, pause_statement);
    write_line_end(scratch_file);
    check_io();
  } else if (!marks.program_word) {
    write_line_end(scratch_file);
    check_io();
  }

  write_text(scratch_file, current_line);
  end_write_statement(scratch_file);
  check_io();

  if (marks.heading_mark) {
    write_line_end(scratch_file);
    check_io();
    write_text(scratch_file, console_directive);
    end_write_statement(scratch_file);
    check_io();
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

bool source_ended() {
  const bool ended = at_end(source_file);
  check_io();
  return ended;
}

}  // namespace

void convert_project_file(const std::string& name) {
  runtime::bind(source_file, name);
  open_for_reading(source_file);
  check_io();

  // Created only if it does not exist: an "out.txt" already in the folder is
  // not ours, and is never overwritten or deleted.
  runtime::bind(scratch_file, scratch_file_name);
  open_for_writing(scratch_file, CreateMode::create_new);
  check_io();

  while (!source_ended()) convert_line();
  // What follows a byte 26 is no text to convert, but it is the user's.
  copy_unread_bytes(source_file, scratch_file);
  end_write_statement(scratch_file);
  check_io();

  close_channel(source_file);
  check_io();
  // The conversion is on the disk before its source is deleted.
  flush_to_disk(scratch_file);
  check_io();
  close_channel(scratch_file);
  check_io();

  delete_file(source_file);
  check_io();

  rename_file(scratch_file, name);
  check_io();
  flush_folder(scratch_file);
  check_io();
}

void convert_folder() {
  FolderSearch search{};
  FolderEntry entry;
  if (find_first_entry(search_pattern, search_filter, search, entry) != 0) {
    end_program(0);
  }
  // The search may list a converted file again under its name.
  std::vector<std::string> converted;
  do {
    if (has_project_extension(entry.name) &&
        std::find(converted.begin(), converted.end(), entry.name) ==
            converted.end()) {
      convert_project_file(entry.name);
      converted.push_back(entry.name);
    }
  } while (find_next_entry(search, entry) == 0);
  close_search(search);
  end_program(0);
}

}  // namespace srcpatch

void run_srcpatch() {
  program_start();
  srcpatch::start_error_layer();
  try {
    srcpatch::convert_folder();
  } catch (const srcpatch::RaisedError& raised) {
    srcpatch::report_unhandled_error(*raised.error, raised.location);
  }
}
