// srcpatch on a folder of several files under a failure of every platform
// call in turn: every run ends in one report and the defined exit code, a
// folder search that fails included; no project file loses a byte of its
// source.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter.h"
#include "error_layer.h"
#include "fault_sweep.h"
#include "platform_double.h"
#include "text_channel.h"

using namespace runtime;

namespace {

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

std::string conversion_of(const ProjectFile& file) {
  reset_platform_double();
  put_file(file.name, file.source);
  EXPECT_EQ(run_flow(run_srcpatch, ProgramKind::windowless), 0);
  return double_file_bytes(file.name).value_or("");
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
  const auto scratch = double_file_bytes("out.txt");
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
  ASSERT_EQ(run_flow(run_srcpatch, ProgramKind::windowless), 0);
  const std::uint32_t calls = platform_double.failable_calls;

  for (std::uint32_t n = 1; n <= calls + 1; ++n) {
    for (const std::int32_t code : failure_codes) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails with " +
                   std::to_string(code));
      set_up_folder();
      fail_call_number(n, code);
      const std::int32_t exit_code =
          run_flow(run_srcpatch, ProgramKind::windowless);
      EXPECT_EQ(double_file_bytes("notes.txt"), notes);
      if (n > calls) {
        EXPECT_EQ(exit_code, 0);
        EXPECT_TRUE(platform_double.boxes.empty());
        EXPECT_FALSE(double_file_bytes("out.txt"));
        for (std::size_t i = 0; i < conversions.size(); ++i) {
          EXPECT_EQ(double_file_bytes(project_files[i].name), conversions[i]);
        }
        continue;
      }
      ASSERT_EQ(exit_code, 1);
      const CallRecord failed = failable_call(n);
      expect_report(stored_code(failed.call, code));
      if (outside_conversions(failed.call)) {
        // The files listed before stay converted, the others untouched.
        EXPECT_FALSE(double_file_bytes("out.txt"));
        bool listed_before = true;
        for (std::size_t i = 0; i < conversions.size(); ++i) {
          const auto bytes = double_file_bytes(project_files[i].name);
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
        const auto bytes = double_file_bytes(file.name);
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
  const char line_feed_or_end[] = {'\n', static_cast<char>(end_of_input_byte),
                                   '\0'};
  const auto read = source.substr(0, std::min(source.size(), offset));
  if (read.empty() || read.ends_with('\n') ||
      read.find(static_cast<char>(end_of_input_byte)) !=
          std::string_view::npos) {
    return 0;
  }
  std::size_t reads = 1;
  for (; offset < source.size(); offset += channel_buffer_size, ++reads) {
    if (source.substr(offset, channel_buffer_size)
            .find_first_of(line_feed_or_end) != std::string_view::npos) {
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
                  call == PlatformCall::take_interrupt ||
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
  ASSERT_EQ(run_flow(run_srcpatch, ProgramKind::windowless), 0);
  const std::uint32_t calls = platform_double.failable_calls;
  for (std::uint32_t n = 1; n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    reset_platform_double();
    put_file("a.dpr", source);
    fail_call_number(n, 5);
    ASSERT_EQ(run_flow(run_srcpatch, ProgramKind::windowless), 1);
    const CallRecord failed = failable_call(n);
    expect_report(stored_code(failed.call, 5));
    const auto project = double_file_bytes("a.dpr");
    // The search goes on after the one file's conversion.
    const bool converted = failed.call == PlatformCall::flush_folder ||
                           (failed.call == PlatformCall::find_next &&
                            !file_being_converted(n).empty());
    if (outside_conversions(failed.call)) {
      EXPECT_FALSE(double_file_bytes("out.txt"));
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
