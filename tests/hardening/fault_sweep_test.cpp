// A failure of every platform call in turn, on the in-memory platform: each
// console program on a short dialogue, on a pipe and on a console, and
// srcpatch on a folder of several files. Every run must end with one
// run-time error line (console programs) or one report (srcpatch) and the
// defined exit code, a folder search that fails included; no project file
// may lose a byte of its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "converter.h"
#include "error_layer.h"
#include "exercises.h"
#include "platform_double.h"
#include "text_channel.h"
#include "tripbook.h"

using namespace runtime;

namespace {

// Codes a failing call reports; 267 ends a console program with 11.
constexpr std::int32_t failure_codes[] = {5, 32, 112, 267};

std::int32_t run_flow(void (*flow)()) {
  take_io_code();
  try {
    flow();
  } catch (const PlatformExit& exit) {
    return exit.code;
  }
  ADD_FAILURE() << "the program did not end through the end sequence";
  return -1;
}

bool can_fail(PlatformCall call) {
  switch (call) {
    case PlatformCall::find_close:
    case PlatformCall::message_box:
    case PlatformCall::program_path:
    case PlatformCall::load_address:
    case PlatformCall::exit:
    case PlatformCall::install_fault_handler:
    case PlatformCall::load_floating_point_setting: return false;
    default: return true;
  }
}

// The call that the N-th failable call of the last run was.
CallRecord failable_call(std::uint32_t number) {
  std::uint32_t seen = 0;
  for (const auto& record : platform_double.calls) {
    if (can_fail(record.call) && ++seen == number) return record;
  }
  ADD_FAILURE() << "the run made no failable call " << number;
  return {};
}

// The I/O code a failing call leaves: a device kind the platform cannot
// tell is code 105, whatever the platform's code.
std::int32_t stored_code(PlatformCall call, std::int32_t code) {
  return call == PlatformCall::device_kind ? 105 : code;
}

// -------------------------------------------------------------------------
// Console programs

struct Dialogue {
  const char* program;
  void (*flow)();
  std::string input;
};

const Dialogue dialogues[] = {
    {"nameinit", [] { run_nameinit(); }, "Velia Orsana Mirtel\n\n"},
    {"namesub", [] { run_namesub(); }, "Velia tarbek\n\n"},
    // Read and written in several blocks.
    {"namesub", [] { run_namesub(); },
     std::string(300, 'v') + " tarbek " + std::string(300, 'w') + "\n\n"},
    {"nameedit", [] { run_nameedit(); }, "\n"},
    {"tripbook", [] { run_tripbook(); },
     "2\nSofia\nVarna\n443.5\n25\n5 3 2024\n7\n6 3 2024\n9\n"
     "Burgas\nRuse\n1e2\n12.75\n30 1 2024\n22\n2 2 2024\n6\n\n"},
};

void set_up_console(const Dialogue& dialogue, DeviceKind kind) {
  reset_platform_double();
  platform_double.input = dialogue.input;
  platform_double.input_kind = kind;
  platform_double.output_kind = kind;
  platform_double.input_by_lines = kind == DeviceKind::character;
}

struct ErrorLine {
  std::int32_t number;
  std::string before;  // everything written before the line
};

// The run-time error line that ends the output, if it does.
std::optional<ErrorLine> final_error_line(const std::string& output) {
  static const std::regex line("Runtime error ([ 0-9]{3}) at [0-9A-F]{8}\r\n$");
  std::smatch match;
  if (!std::regex_search(output, match, line)) return std::nullopt;
  return ErrorLine{
      std::stoi(match[1].str()),
      output.substr(0, static_cast<std::size_t>(match.position()))};
}

// What a run wrote before its error: the clean run's output up to a block
// that was lost, then, as one piece, some later part of it.
bool is_clean_output_with_a_gap(const std::string& clean,
                                const std::string& written) {
  std::size_t same = 0;
  while (same < written.size() && same < clean.size() &&
         written[same] == clean[same]) {
    ++same;
  }
  const std::string rest = written.substr(same);
  // What follows the gap is the rest of the failed statement alone: the run
  // ends at the check after it, so no later line is written.
  const auto line_end = rest.find("\r\n");
  const bool one_statement =
      line_end == std::string::npos || line_end + 2 == rest.size();
  return rest.empty() ||
         (one_statement && clean.find(rest, same) != std::string::npos);
}

void sweep_console(const Dialogue& dialogue, DeviceKind kind) {
  set_up_console(dialogue, kind);
  ASSERT_EQ(run_flow(dialogue.flow), 0);
  const std::string clean = platform_double.output;
  const std::uint32_t calls = platform_double.failable_calls;
  const std::uint32_t last_write = platform_double.output_writes.back();
  ASSERT_GT(calls, 3u);

  for (std::uint32_t n = 1; n <= calls + 1; ++n) {
    for (const std::int32_t code : failure_codes) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails with " +
                   std::to_string(code));
      set_up_console(dialogue, kind);
      fail_call_number(n, code);
      const std::int32_t exit_code = run_flow(dialogue.flow);
      const std::string& output = platform_double.output;
      if (n > calls) {
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(output, clean);
        continue;
      }
      const PlatformCall failed = failable_call(n).call;
      const auto number = stored_code(failed, code) & 0xFF;
      EXPECT_EQ(exit_code, number);
      // Only the clean-up's last block comes after the closing pause: that
      // block is lost, and there is nowhere left to write the error line.
      if (n == calls && failed == PlatformCall::write) {
        EXPECT_EQ(output, clean.substr(0, clean.size() - last_write));
        continue;
      }
      const auto error = final_error_line(output);
      ASSERT_TRUE(error) << output;
      EXPECT_EQ(error->number, number);
      EXPECT_EQ(final_error_line(error->before), std::nullopt);
      EXPECT_TRUE(is_clean_output_with_a_gap(clean, error->before)) << output;
      // On a console everything is handed over by the end of its statement:
      // a failed read ends the run before anything more is written.
      const CallRecord& record = failable_call(n);
      if (kind == DeviceKind::character && failed == PlatformCall::read) {
        EXPECT_EQ(error->before, clean.substr(0, record.output_before));
      }
      // A block shorter than the buffer is the end of its statement there:
      // nothing may follow it.
      if (kind == DeviceKind::character && failed == PlatformCall::write &&
          record.size < channel_buffer_size) {
        EXPECT_EQ(error->before, clean.substr(0, record.output_before));
      }
    }
  }
}

TEST(FaultSweep, EveryConsoleProgramOnAPipeAndOnAConsole) {
  for (const auto& dialogue : dialogues) {
    for (const auto kind : {DeviceKind::pipe, DeviceKind::character}) {
      SCOPED_TRACE(std::string(dialogue.program) +
                   (kind == DeviceKind::pipe ? " on a pipe" : " on a console"));
      sweep_console(dialogue, kind);
    }
  }
}

// Input that ends before any line of the dialogue: the reads give empty
// texts and zeros, and the program ends normally; tripbook, which cannot get
// a count then, ends with run-time error 100.
TEST(FaultSweep, InputEndingAtEveryLineOfTheDialogue) {
  for (const auto& dialogue : dialogues) {
    std::size_t cut = 0;
    do {
      SCOPED_TRACE(std::string(dialogue.program) + " after " +
                   std::to_string(cut) + " bytes");
      set_up_console(dialogue, DeviceKind::pipe);
      platform_double.input = dialogue.input.substr(0, cut);
      const bool no_count =
          std::string(dialogue.program) == "tripbook" && cut == 0;
      EXPECT_EQ(run_flow(dialogue.flow), no_count ? 100 : 0);
      cut = dialogue.input.find('\n', cut) + 1;
    } while (cut != 0 && cut <= dialogue.input.size());
  }
}

struct WriteOfABlock {
  std::uint32_t number;  // among the writes of the run, counting from 1
  std::size_t start;     // of its block in standard output
};

// The first write among the calls whose block ends with one of the bytes of
// standard output from begin up to end.
std::optional<WriteOfABlock> write_ending_in(
    const std::vector<CallRecord>& calls, std::size_t begin, std::size_t end) {
  std::uint32_t number = 0;
  for (const auto& record : calls) {
    if (record.call != PlatformCall::write) continue;
    ++number;
    const std::size_t block_end = record.output_before + record.size;
    if (block_end > begin && block_end <= end) {
      return WriteOfABlock{number, record.output_before};
    }
  }
  return std::nullopt;
}

// A listing line is written as its items would be one by one: a refused
// block drops the rest of its own item and no more of the line. The length
// of the place of departure moves the block ends along the first line.
TEST(FaultSweep, ARefusedBlockOfAListingLineDropsTheRestOfItsItemOnly) {
  std::size_t places_cut = 0;
  std::size_t years_cut = 0;
  for (std::size_t length = 1; length <= place_length; ++length) {
    const std::string place(length, 'd');
    const Dialogue dialogue{
        "tripbook", [] { run_tripbook(); },
        "1\n" + place + "\nVarna\n443.5\n25\n5 3 2024\n7\n6 3 2024\n9\n\n"};
    set_up_console(dialogue, DeviceKind::pipe);
    ASSERT_EQ(run_flow(dialogue.flow), 0);
    const std::string clean = platform_double.output;
    const std::vector<CallRecord> clean_calls = platform_double.calls;
    const auto line = clean.find(place + " Varna ");
    const auto year = clean.find(".2024 g.", line) + 1;
    const struct {
      std::size_t begin;
      std::size_t end;
      std::size_t& cut;
    } items[] = {
        {line, line + length, places_cut},
        {line + length + 1, line + length + 6, places_cut},
        {year, year + 4, years_cut},
    };
    for (const auto& item : items) {
      const auto refused = write_ending_in(clean_calls, item.begin, item.end);
      if (!refused) continue;
      ++item.cut;
      SCOPED_TRACE("place of " + std::to_string(length) + ", write " +
                   std::to_string(refused->number) + " refused");
      set_up_console(dialogue, DeviceKind::pipe);
      fail_call(PlatformCall::write, 112, refused->number);
      EXPECT_EQ(run_flow(dialogue.flow), 112);
      const auto error = final_error_line(platform_double.output);
      ASSERT_TRUE(error) << platform_double.output;
      const auto line_end = clean.find("\r\n", item.end) + 2;
      EXPECT_EQ(error->before, clean.substr(0, refused->start) +
                                   clean.substr(item.end, line_end - item.end));
    }
  }
  EXPECT_GT(places_cut, 0u);
  EXPECT_GT(years_cut, 0u);
}

// -------------------------------------------------------------------------
// srcpatch

struct ProjectFile {
  std::string name;
  std::string source;
};

const std::string long_comment =
    "{ a line that holds no mark of any kind, only padding to fill blocks }";

const ProjectFile project_files[] = {
    {"hello.dpr",
     "program Hello;\r\nvar\r\n  name: string;\r\nbegin\r\n"
     "  write('Name: ');\r\n  readln(name);\r\n"
     "  writeln('Hello, ', name)\r\nend.\r\n"},
    {"long.dpr", "program Long;\r\n" + long_comment + "\r\n" + long_comment +
                     "\r\n" + long_comment + "\r\n" + long_comment +
                     "\r\nbegin\r\n  writeln('x')\r\nEND.\r\n"},
    {"empty.dpr", ""},
    {"lf.dpr", "{ demo }\nPROGRAM Demo;\n{ a small program }\nBEGIN\nEND.\n"},
};
const std::string notes = "program Notes;\r\nend.\r\n";

void set_up_folder() {
  reset_platform_double();
  for (const auto& file : project_files) put_file(file.name, file.source);
  put_file("notes.txt", notes);
}

std::optional<std::string> file_bytes(const std::string& name) {
  const DoubleFile* file = find_file(name);
  if (file == nullptr) return std::nullopt;
  return file->bytes;
}

std::string conversion_of(const ProjectFile& file) {
  reset_platform_double();
  put_file(file.name, file.source);
  EXPECT_EQ(run_flow(run_srcpatch), 0);
  return file_bytes(file.name).value_or("");
}

// The project file whose conversion the failing call belongs to.
std::string file_being_converted(std::uint32_t number) {
  std::string name;
  std::uint32_t seen = 0;
  for (const auto& record : platform_double.calls) {
    if (record.call == PlatformCall::open_for_reading) name = record.name;
    if (can_fail(record.call) && ++seen == number) break;
  }
  return name;
}

// Calls that fail while no project file is being converted: the guard of
// the standard streams before the search, and the search itself.
bool outside_conversions(PlatformCall call) {
  return call == PlatformCall::guard_standard_streams ||
         call == PlatformCall::find_first || call == PlatformCall::find_next;
}

// out.txt as srcpatch_test's FailureTable has it, for a call that failed
// while the project file was being converted into it; a failed flush of the
// folder comes after the rename.
void expect_scratch_file(PlatformCall failed, const std::string& conversion) {
  const auto scratch = file_bytes("out.txt");
  switch (failed) {
    case PlatformCall::open_for_reading:
    case PlatformCall::create_for_writing:
    case PlatformCall::flush_folder: EXPECT_FALSE(scratch); break;
    case PlatformCall::device_kind:
    case PlatformCall::copy_access: EXPECT_EQ(scratch, ""); break;
    case PlatformCall::delete_file:
    case PlatformCall::rename: EXPECT_EQ(scratch, conversion); break;
    default:
      // Written out by whole blocks, or whole when only its close failed.
      ASSERT_TRUE(scratch);
      EXPECT_EQ(conversion.substr(0, scratch->size()), *scratch);
      EXPECT_TRUE(scratch->size() % channel_buffer_size == 0 ||
                  *scratch == conversion);
  }
}

void expect_report(std::int32_t code) {
  ASSERT_EQ(platform_double.boxes.size(), 1u);
  EXPECT_EQ(platform_double.boxes[0].caption, "Application Error");
  const std::string& text = platform_double.boxes[0].text;
  EXPECT_TRUE(text.starts_with("Exception EInOutError in module ")) << text;
  EXPECT_TRUE(
      text.ends_with("\r\n" + srcpatch::io_error_message(code) + ".\r\n"))
      << text;
}

TEST(FaultSweep, SrcpatchOnAFolderOfSeveralFiles) {
  std::vector<std::string> conversions;
  for (const auto& file : project_files) {
    conversions.push_back(conversion_of(file));
  }
  set_up_folder();
  ASSERT_EQ(run_flow(run_srcpatch), 0);
  const std::uint32_t calls = platform_double.failable_calls;

  for (std::uint32_t n = 1; n <= calls + 1; ++n) {
    for (const std::int32_t code : failure_codes) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails with " +
                   std::to_string(code));
      set_up_folder();
      fail_call_number(n, code);
      const std::int32_t exit_code = run_flow(run_srcpatch);
      EXPECT_EQ(file_bytes("notes.txt"), notes);
      if (n > calls) {
        EXPECT_EQ(exit_code, 0);
        EXPECT_TRUE(platform_double.boxes.empty());
        EXPECT_FALSE(file_bytes("out.txt"));
        for (std::size_t i = 0; i < conversions.size(); ++i) {
          EXPECT_EQ(file_bytes(project_files[i].name), conversions[i]);
        }
        continue;
      }
      ASSERT_EQ(exit_code, 1);
      const CallRecord failed = failable_call(n);
      expect_report(stored_code(failed.call, code));
      if (outside_conversions(failed.call)) {
        // The files listed before stay converted, the others untouched.
        EXPECT_FALSE(file_bytes("out.txt"));
        bool listed_before = true;
        for (std::size_t i = 0; i < conversions.size(); ++i) {
          const auto bytes = file_bytes(project_files[i].name);
          listed_before = listed_before && bytes == conversions[i];
          if (!listed_before) {
            EXPECT_EQ(bytes, project_files[i].source) << project_files[i].name;
          }
        }
        continue;
      }
      const std::string current = file_being_converted(n);
      bool before_current = true;
      for (std::size_t i = 0; i < conversions.size(); ++i) {
        const auto& file = project_files[i];
        const auto bytes = file_bytes(file.name);
        if (file.name == current) {
          before_current = false;
          expect_scratch_file(failed.call, conversions[i]);
          if (failed.call == PlatformCall::rename) {
            EXPECT_FALSE(bytes) << file.name;
          } else if (failed.call == PlatformCall::flush_folder) {
            EXPECT_EQ(bytes, conversions[i]) << file.name;
          } else {
            EXPECT_EQ(bytes, file.source) << file.name;
          }
        } else {
          EXPECT_EQ(bytes, before_current ? conversions[i] : file.source)
              << file.name;
        }
      }
    }
  }
}

std::string repeated(const std::string& line, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

// Lines of every kind, long or many, so that a failing read or write falls
// in every statement of their conversion, at every place of a block of the
// source and of out.txt, as the first line grows: a plain, a marked and a
// heading line carried over reads, one with a lone CR, and a byte 26 with a
// long tail; a dozen headings, and lines with a lone CR and empty lines by
// the hundred, each of which moves out.txt on against the source.
const std::string line_shapes[] = {
    "end." + std::string(150, 'x') + "\r\na\rb" + std::string(150, 'b') +
        "\r\n" + std::string(200, 'x') + "\nProgram Z; " +
        std::string(140, 'z') + "\r\nx\x1a" + std::string(300, 't'),
    repeated("ab\rcd\r\n", 130),
    repeated("program X;\n", 12),
    std::string(256, '\n') + "x",
};

// A last line carried into a short last block, where the byte past the fill
// is still the LF of the block before.
const std::string short_last_block =
    std::string(10, 'a') + "\n" + std::string(127, 'b');

// The reads of the project file before the call at the place.
std::size_t reads_before(std::size_t place) {
  std::size_t reads = 0;
  for (std::size_t i = 0; i < place; ++i) {
    const auto& record = platform_double.calls[i];
    if (record.call == PlatformCall::read && record.name == "a.dpr") ++reads;
  }
  return reads;
}

// The reads with which skip_line goes on to the end of the line after a
// read at the offset failed: none when the failure met no line, else one
// for each block up to the one with the line's end, or the empty read at
// the physical end.
std::size_t line_skip_reads(std::string_view source, std::size_t offset) {
  const auto read = source.substr(0, std::min(source.size(), offset));
  if (read.empty() || read.ends_with('\n') ||
      read.find('\x1a') != std::string_view::npos) {
    return 0;
  }
  std::size_t reads = 1;
  for (; offset < source.size(); offset += channel_buffer_size, ++reads) {
    if (source.substr(offset, channel_buffer_size).find_first_of("\n\x1a") !=
        std::string_view::npos) {
      break;
    }
  }
  return reads;
}

// Whether the call closes what the failed one left open, within the same
// step: the open that cannot tell the device closes the file it made, the
// first step of a search whose listing fails closes the search.
bool closes_after(PlatformCall failed, PlatformCall call) {
  return (failed == PlatformCall::device_kind && call == PlatformCall::close) ||
         (failed == PlatformCall::find_next &&
          call == PlatformCall::find_close);
}

// After the failing call the run only reports and ends, touching no file
// again, but for the reads with which a line read that the failure met
// inside its line skips to the line's end, as every line read does.
void expect_nothing_after(std::uint32_t number, std::string_view source) {
  std::size_t place = 0;
  for (std::uint32_t seen = 0; place < platform_double.calls.size(); ++place) {
    if (can_fail(platform_double.calls[place].call) && ++seen == number) break;
  }
  ASSERT_LT(place, platform_double.calls.size());
  const std::size_t line_skips =
      platform_double.calls[place].call == PlatformCall::read
          ? line_skip_reads(source, reads_before(place) * channel_buffer_size)
          : 0;
  const auto failed = platform_double.calls[place].call;
  std::size_t reads = 0;
  for (std::size_t i = place + 1; i < platform_double.calls.size(); ++i) {
    const auto call = platform_double.calls[i].call;
    if (call == PlatformCall::read) {
      ++reads;
    } else if (!(i == place + 1 && closes_after(failed, call))) {
      EXPECT_TRUE(call == PlatformCall::message_box ||
                  call == PlatformCall::program_path ||
                  call == PlatformCall::load_address ||
                  call == PlatformCall::exit)
          << "call " << i + 1 << " of kind " << static_cast<int>(call);
    }
  }
  EXPECT_EQ(reads, line_skips);
}

void sweep_one_project_file(const std::string& source) {
  const std::string conversion = conversion_of({"a.dpr", source});
  reset_platform_double();
  put_file("a.dpr", source);
  ASSERT_EQ(run_flow(run_srcpatch), 0);
  const std::uint32_t calls = platform_double.failable_calls;
  for (std::uint32_t n = 1; n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    reset_platform_double();
    put_file("a.dpr", source);
    fail_call_number(n, 5);
    ASSERT_EQ(run_flow(run_srcpatch), 1);
    const CallRecord failed = failable_call(n);
    expect_report(stored_code(failed.call, 5));
    const auto project = file_bytes("a.dpr");
    // The search goes on after the one file's conversion.
    const bool converted = failed.call == PlatformCall::flush_folder ||
                           (failed.call == PlatformCall::find_next &&
                            !file_being_converted(n).empty());
    if (outside_conversions(failed.call)) {
      EXPECT_FALSE(file_bytes("out.txt"));
    } else {
      expect_scratch_file(failed.call, conversion);
    }
    if (failed.call == PlatformCall::rename) {
      EXPECT_FALSE(project);
    } else {
      EXPECT_EQ(project, converted ? conversion : source);
    }
    expect_nothing_after(n, source);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(FaultSweep, SrcpatchStopsAtTheFailingCallInEveryLine) {
  for (const auto& shape : line_shapes) {
    for (std::size_t length = 0; length < channel_buffer_size; ++length) {
      SCOPED_TRACE("first line of " + std::to_string(length) + ", then " +
                   shape.substr(0, 20));
      sweep_one_project_file(std::string(length, 'x') + "\r\n" + shape);
      if (::testing::Test::HasFailure()) return;
    }
  }
  sweep_one_project_file(short_last_block);
}

}  // namespace
