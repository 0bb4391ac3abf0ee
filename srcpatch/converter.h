// The project-file converter: every admitted "*.dpr" of the current folder is
// rewritten in place, through the scratch file "out.txt", so that the program
// built from it is a console program that waits for Enter before it ends.
//
// The rewriting is textual. Each line is tested for fixed marks, anywhere in
// the line and with letter case mattering, and copied with texts around it:
//   - a line holding an end mark gets ";" and a line "readln" before it;
//   - any other line gets a line end before it, unless it holds a program
//     word, so a heading continues the line before;
//   - a line holding a heading mark is followed by a line with the console
//     directive.
// Line ends go before lines, never after them: a converted file ends with the
// last line read, and CR LF is the only line end written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "folder_search.h"
#include "text_channel.h"

namespace srcpatch {

inline constexpr std::string_view search_pattern = "*.dpr";
// Admits read-only and archive files; skips hidden, system, volume label and
// folder entries.
inline constexpr std::uint32_t search_filter = runtime::file_attribute::archive;
inline constexpr std::string_view scratch_file_name = "out.txt";

inline constexpr std::array<std::string_view, 3> end_marks = {"end.", "END.",
                                                              "End."};
inline constexpr std::array<std::string_view, 3> program_words = {
    "program", "PROGRAM", "Program"};
// Each program word followed by exactly one blank.
inline constexpr std::array<std::string_view, 3> heading_marks = {
    "program ", "PROGRAM ", "Program "};
inline constexpr char separator = ';';
inline constexpr std::string_view pause_statement = "readln";
inline constexpr std::string_view console_directive = "{$Apptype console}";

// The line being converted, without its line end; one for the whole run.
extern std::string current_line;
extern runtime::TextChannel source_file;
extern runtime::TextChannel scratch_file;

// Converts one project file in place; the name is the folder entry's, used
// unchanged. A failed check raises its EInOutError, which nothing catches.
void convert_project_file(const std::string& name);

// The main flow: converts every admitted project file of the current folder,
// each at most once, in the order the folder search lists them, and ends the
// program with exit code 0.
[[noreturn]] void convert_folder();

}  // namespace srcpatch

// The main flow: the error layer, the folder's conversion, and the report of
// an error that leaves it.
void run_srcpatch();
