// srcpatch's main flow on the in-memory platform: every row of the failure
// table, a power cut at every platform call in turn, the report text, memory
// exhaustion and processor faults. A failure at every call in turn is the
// fault sweep's (tests/hardening).
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "conversion_model.h"
#include "converter.h"
#include "error_layer.h"
#include "platform_double.h"
#include "program_flow.h"
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace {

const std::string hello_source =
    "program Hello;\r\nvar\r\n  name: string;\r\nbegin\r\n"
    "  write('Name: ');\r\n  readln(name);\r\n"
    "  writeln('Hello, ', name)\r\nend.\r\n";
const std::string hello_converted =
    "program Hello;\r\n{$Apptype console}\r\nvar\r\n  name: string;\r\n"
    "begin\r\n  write('Name: ');\r\n  readln(name);\r\n"
    "  writeln('Hello, ', name);\r\nreadln\r\nend.";

// Long enough to be read, and written, in several blocks.
const std::string long_source =
    "program Long;\r\n" + std::string(5, ' ') +
    std::string(
        "{ a comment line that holds no mark of any kind, only padding }\r\n"
        "{ a comment line that holds no mark of any kind, only padding }\r\n"
        "{ a comment line that holds no mark of any kind, only padding }\r\n"
        "{ a comment line that holds no mark of any kind, only padding }\r\n") +
    "begin\r\n  writeln('x')\r\nend.\r\n";

std::int32_t srcpatch_exit_code() {
  return run_program_flow(ProgramKind::windowless, ::run_srcpatch);
}

// The report of one failure, whatever the eight digits of its location, and
// its subject: the step, its file, and the message line.
void expect_one_report(const std::string& class_name,
                       const std::string& message_line,
                       const std::string& step) {
  ASSERT_EQ(platform_double.boxes.size(), 1u);
  EXPECT_EQ(platform_double.boxes[0].caption, "Application Error");
  EXPECT_EQ(platform_double.boxes[0].subject, step + ": " + message_line);
  const std::string& text = platform_double.boxes[0].text;
  const std::string head =
      "Exception " + class_name + " in module srcpatch.exe at ";
  const std::string tail = ".\r\n" + message_line + "\r\n";
  ASSERT_EQ(text.size(), head.size() + 8 + tail.size()) << text;
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(head.size() + 8), tail);
  EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF", head.size()),
            head.size() + 8);
}

struct SrcpatchTest : testing::Test {
  void SetUp() override {
    reset_platform_double();
    take_io_code();
  }

  // What srcpatch makes of the source, from a run that does not fail.
  std::string converted(const std::string& source) {
    reset_platform_double();
    put_file("x.dpr", source);
    EXPECT_EQ(srcpatch_exit_code(), 0);
    const std::string bytes = *double_file_bytes("x.dpr");
    reset_platform_double();
    return bytes;
  }
};

TEST_F(SrcpatchTest, ConvertsEachFileOnceThoughTheSearchListsItAgain) {
  put_file("a.dpr", hello_source);
  put_file("notes.txt", "end.\r\n");
  put_file("b.dpr", hello_source);
  EXPECT_EQ(srcpatch_exit_code(), 0);
  EXPECT_TRUE(platform_double.boxes.empty());
  EXPECT_EQ(double_file_bytes("a.dpr"), hello_converted);
  EXPECT_EQ(double_file_bytes("b.dpr"), hello_converted);
  EXPECT_EQ(double_file_bytes("notes.txt"), "end.\r\n");
  EXPECT_FALSE(double_file_bytes("out.txt"));
  EXPECT_TRUE(platform_double.open_files.empty());
  EXPECT_TRUE(platform_double.searches.empty());
}

// Every mark in every place a line can hold it, and what only looks like
// one, against the model; a lone CR in each line, which the conversion
// drops, changes nothing.
TEST_F(SrcpatchTest, LinesWithALoneCrConvertAsPlainOnes) {
  const std::string lines[] = {
      "program Hello;",
      "PROGRAM X;",
      "Program\tY;",
      "{ programs }",
      "pprogram q",
      "PPROGRAM q",
      "..end.",
      "xProgramx",
      "end.",
      "  END.",
      "End.;",
      "eNd.",
      "end",
      "legend. ok",
      ".end.",
      "program X; end.",
      "",
      "writeln('end.')",
      "Programs begin",
      "P",
      "p",
      ".",
      "enD.PROGRAM ",
  };
  std::string plain;
  std::string with_cr;
  for (const auto& line : lines) {
    plain += line + "\r\n";
    const auto middle = line.size() / 2;
    with_cr += line.substr(0, middle) + "\r" + line.substr(middle) + "\r\n";
  }
  EXPECT_EQ(converted(plain), model_conversion(plain));
  EXPECT_EQ(converted(with_cr), converted(plain));
  EXPECT_EQ(converted(with_cr + "\x1a"), converted(plain) + "\x1a");
}

// The lines are read 128 bytes at a time: every mark, line end and stray
// CR of the source falls at every place of a block, and across the end of
// one, as the first line grows.
TEST_F(SrcpatchTest, MarksAndLineEndsAtEveryPlaceOfABlock) {
  for (std::size_t length = 0; length <= 300; ++length) {
    SCOPED_TRACE("first line of " + std::to_string(length));
    const std::string first(length, 'x');
    const std::string source = first +
                               "\r\n  end.\r\nprogram Demo;\r\na\rb\n"
                               "{ Program }\r\n" +
                               std::string(length % 7, 'y') + "\r\nlast";
    const std::string expected =
        "\r\n" + first + ";\r\nreadln\r\n  end.program Demo;" +
        "\r\n{$Apptype console}\r\nab{ Program }\r\n{$Apptype console}" +
        "\r\n" + std::string(length % 7, 'y') + "\r\nlast";
    EXPECT_EQ(converted(source), expected);
  }
}

// Lines that go on past a block, as the first line grows: one that ends in
// a program word, one that a byte 26 ends, one with a lone CR just before
// the last byte of a block, one that begins with a mark's last or first
// bytes; and short ones: a line that begins with a lone CR, which falls on
// the first byte of a block, and words that begin as a program word does.
TEST_F(SrcpatchTest, LinesAcrossBlocksConvertAsTheirLinesRead) {
  const std::string up_to_a_byte_26 = "{ " + std::string(150, 'x') +
                                      " Program\r\n" + std::string(150, 'a') +
                                      "\x1a" + "tail end.\r\n";
  const std::string lines = std::string(200, 'x') + "end\r.\r\n.start" +
                            std::string(150, 's') + "\r\nnd.start" +
                            std::string(150, 's') + "\r\n\rab\r\n" +
                            "  printing prose\r\nprogra\r\npr\r\n";
  for (std::size_t length = 0; length <= 300; ++length) {
    SCOPED_TRACE("first line of " + std::to_string(length));
    const std::string first = std::string(length, 'x') + "\r\n";
    EXPECT_EQ(converted(first + lines), model_conversion(first + lines));
    EXPECT_EQ(converted(first + up_to_a_byte_26),
              model_conversion(first + up_to_a_byte_26));
  }
}

// Lines that begin at the middle of a block and end in the next, one after
// the other: each is searched only within its own bytes, not in what a
// longer line before it held.
TEST_F(SrcpatchTest, ACarriedLineIsSearchedWithinItsOwnBytes) {
  const std::size_t middle = channel_buffer_size / 2;
  std::string source = std::string(middle - 2, 'f') + "\r\n";
  for (const char* line : {"program y", "program", "pr"}) {
    const std::string text = std::string(70, 'x') + line + "\r\n";
    source +=
        text + std::string(channel_buffer_size - text.size() - 2, 'f') + "\r\n";
  }
  EXPECT_EQ(converted(source), model_conversion(source));
}

// Lines far longer than a block, around the lengths that 16 bits can count,
// each with a mark as its last bytes: every mark counts wherever it stands.
TEST_F(SrcpatchTest, LinesOfEveryLengthKeepTheirMarks) {
  for (const std::size_t length : {65535, 65536, 65537, 200000}) {
    for (const std::string_view mark : {"end.", "program ", "Program"}) {
      SCOPED_TRACE(std::to_string(length) + " bytes ending in " +
                   std::string(mark));
      const std::string line =
          std::string(length - mark.size(), 'w') + std::string(mark);
      const std::string source = "begin\r\n" + line + "\r\nend\r\n";
      EXPECT_EQ(converted(source), model_conversion(source));
    }
  }
}

// What the folder holds after the failure of each step.
enum class Project { kept, deleted, converted };
enum class Scratch { absent, empty, first_blocks, complete };

struct FailureRow {
  const char* step;
  PlatformCall call;
  std::uint32_t number;  // of the calls of that kind on the name
  const char* name;
  std::int32_t code;
  const char* message_line;
  const char* step_named;  // as the report's subject names it
  Project project;
  Scratch scratch;
};

const FailureRow failure_rows[] = {
    {"1, open, the file gone", PlatformCall::open_for_reading, 1, "a.dpr", 2,
     "File not found.", "opening 'a.dpr'", Project::kept, Scratch::absent},
    {"1, open, the file held", PlatformCall::open_for_reading, 1, "a.dpr", 32,
     "I/O error 32.", "opening 'a.dpr'", Project::kept, Scratch::absent},
    {"2, create out.txt", PlatformCall::create_for_writing, 1, "out.txt", 5,
     "File access denied.", "creating 'out.txt'", Project::kept,
     Scratch::absent},
    {"2, out.txt given the source's access", PlatformCall::copy_access, 1,
     "out.txt", 5, "File access denied.",
     "giving 'out.txt' the access of 'a.dpr'", Project::kept, Scratch::empty},
    {"3, end test", PlatformCall::read, 1, "a.dpr", 30, "I/O error 30.",
     "reading 'a.dpr'", Project::kept, Scratch::first_blocks},
    {"3, read", PlatformCall::read, 3, "a.dpr", 30, "I/O error 30.",
     "reading 'a.dpr'", Project::kept, Scratch::first_blocks},
    {"3, write", PlatformCall::write, 2, "out.txt", 112, "I/O error 112.",
     "writing 'out.txt'", Project::kept, Scratch::first_blocks},
    {"4, close the project file", PlatformCall::close, 1, "a.dpr", 6,
     "I/O error 6.", "closing 'a.dpr'", Project::kept, Scratch::first_blocks},
    {"4, out.txt to the disk", PlatformCall::flush_file, 1, "out.txt", 29,
     "I/O error 29.", "writing 'out.txt' to the disk", Project::kept,
     Scratch::complete},
    {"4, close out.txt", PlatformCall::close, 1, "out.txt", 6, "I/O error 6.",
     "closing 'out.txt'", Project::kept, Scratch::complete},
    {"5, delete", PlatformCall::delete_file, 1, "a.dpr", 5,
     "File access denied.", "deleting 'a.dpr'", Project::kept,
     Scratch::complete},
    {"6, rename", PlatformCall::rename, 1, "out.txt", 5, "File access denied.",
     "renaming 'out.txt' to 'a.dpr'", Project::deleted, Scratch::complete},
    {"6, the folder to the disk", PlatformCall::flush_folder, 1, "a.dpr", 29,
     "I/O error 29.", "writing the folder's entry of 'a.dpr' to the disk",
     Project::converted, Scratch::absent},
};

TEST_F(SrcpatchTest, FailureTable) {
  const std::string complete = converted(long_source);
  for (const auto& row : failure_rows) {
    SCOPED_TRACE(row.step);
    reset_platform_double();
    put_file("a.dpr", long_source);
    put_file("b.dpr", hello_source);
    fail_call(row.call, row.code, row.number, row.name);

    EXPECT_EQ(srcpatch_exit_code(), 1);
    expect_one_report("EInOutError", row.message_line, row.step_named);
    EXPECT_EQ(double_file_bytes("b.dpr"), hello_source);
    const auto project = double_file_bytes("a.dpr");
    switch (row.project) {
      case Project::kept: EXPECT_EQ(project, long_source); break;
      case Project::deleted: EXPECT_FALSE(project); break;
      case Project::converted: EXPECT_EQ(project, complete); break;
    }
    const auto scratch = double_file_bytes("out.txt");
    switch (row.scratch) {
      case Scratch::absent: EXPECT_FALSE(scratch); break;
      case Scratch::empty: EXPECT_EQ(scratch, ""); break;
      case Scratch::complete: EXPECT_EQ(scratch, complete); break;
      case Scratch::first_blocks:
        ASSERT_TRUE(scratch);
        EXPECT_LT(scratch->size(), complete.size());
        EXPECT_EQ(scratch->size() % channel_buffer_size, 0u);
        EXPECT_EQ(complete.substr(0, scratch->size()), *scratch);
        break;
    }
  }
}

// Failures outside any conversion: the standard streams that cannot be
// guarded, a folder that cannot be listed, a listing that fails part-way;
// and the search's two answers that it found nothing, which end the run
// normally.
struct RunRow {
  const char* what;
  PlatformCall call;
  std::uint32_t number;  // of the calls of that kind
  std::int32_t code;
  const char* message_line;  // none for a normal end
  const char* step_named;
  bool first_converted;
};

TEST_F(SrcpatchTest, ASearchThatFailsIsReportedOneThatFindsNothingIsNot) {
  const RunRow rows[] = {
      {"the streams cannot be guarded", PlatformCall::guard_standard_streams, 1,
       4, "Too many open files.", "guarding the standard streams", false},
      {"the folder cannot be listed", PlatformCall::find_first, 1, 5,
       "File access denied.", "listing the current folder", false},
      {"the listing fails at its first entry", PlatformCall::find_next, 1, 31,
       "I/O error 31.", "listing the current folder", false},
      // The first step of the search takes the first entry.
      {"the listing fails part-way", PlatformCall::find_next, 2, 31,
       "I/O error 31.", "listing the current folder", true},
      {"nothing matches", PlatformCall::find_first, 1, 2, nullptr, nullptr,
       false},
      {"no further entry", PlatformCall::find_next, 2, 18, nullptr, nullptr,
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    reset_platform_double();
    put_file("a.dpr", hello_source);
    put_file("b.dpr", hello_source);
    fail_call(row.call, row.code, row.number);
    if (row.message_line != nullptr) {
      EXPECT_EQ(srcpatch_exit_code(), 1);
      expect_one_report("EInOutError", row.message_line, row.step_named);
    } else {
      EXPECT_EQ(srcpatch_exit_code(), 0);
      EXPECT_TRUE(platform_double.boxes.empty());
    }
    EXPECT_EQ(double_file_bytes("a.dpr"),
              row.first_converted ? hello_converted : hello_source);
    EXPECT_EQ(double_file_bytes("b.dpr"), hello_source);
    EXPECT_FALSE(double_file_bytes("out.txt"));
  }
}

// Nothing but the flush puts out.txt's bytes on the disk, and it comes before
// the source is deleted; the folder follows the rename.
TEST_F(SrcpatchTest, TheConversionIsOnTheDiskBeforeItsSourceGoes) {
  put_file("a.dpr", long_source);
  ASSERT_EQ(srcpatch_exit_code(), 0);
  std::vector<std::pair<PlatformCall, std::string>> steps;
  for (const auto& call : platform_double.calls) {
    if (call.call == PlatformCall::flush_file ||
        call.call == PlatformCall::close ||
        call.call == PlatformCall::delete_file ||
        call.call == PlatformCall::rename ||
        call.call == PlatformCall::flush_folder) {
      steps.emplace_back(call.call, call.name);
    }
  }
  const decltype(steps) expected = {
      {PlatformCall::close, "a.dpr"},    {PlatformCall::flush_file, "out.txt"},
      {PlatformCall::close, "out.txt"},  {PlatformCall::delete_file, "a.dpr"},
      {PlatformCall::rename, "out.txt"}, {PlatformCall::flush_folder, "a.dpr"},
  };
  EXPECT_EQ(steps, expected);
}

// The power goes at each platform call of a run in turn, and every byte not
// yet flushed is lost: each project file is still whole on the disk, as its
// source or its conversion, or as its conversion in out.txt.
TEST_F(SrcpatchTest, APowerCutAtEveryCallLosesNoSource) {
  const auto set_up_folder = [] {
    put_file("a.dpr", long_source);
    put_file("b.dpr", hello_source);
  };
  const std::string long_converted = converted(long_source);
  set_up_folder();
  ASSERT_EQ(srcpatch_exit_code(), 0);
  const auto calls = platform_double.calls.size();

  std::size_t losses = 0;
  std::size_t cuts_between_delete_and_rename = 0;
  for (std::size_t n = 1; n <= calls; ++n) {
    SCOPED_TRACE("power cut at call " + std::to_string(n));
    reset_platform_double();
    set_up_folder();
    platform_double.power_cut_at = n;
    EXPECT_THROW(srcpatch_exit_code(), PowerCut);
    power_cut();
    if (!double_file_bytes("a.dpr") || !double_file_bytes("b.dpr")) {
      ++cuts_between_delete_and_rename;
    }
    const auto whole = [](const std::string& name, const std::string& source,
                          const std::string& conversion) {
      const auto bytes = double_file_bytes(name);
      if (bytes) return bytes == source || bytes == conversion;
      return double_file_bytes("out.txt") == conversion;
    };
    if (!whole("a.dpr", long_source, long_converted) ||
        !whole("b.dpr", hello_source, hello_converted)) {
      ++losses;
    }
  }
  EXPECT_EQ(cuts_between_delete_and_rename, 2u);
  EXPECT_EQ(losses, 0u) << "of " << calls << " cuts";
}

TEST_F(SrcpatchTest, FilesBeforeAFailureStayConvertedAndNoneAfter) {
  put_file("first.dpr", hello_source);
  put_file("locked.dpr", hello_source, file_attribute::read_only);
  put_file("last.dpr", hello_source);
  EXPECT_EQ(srcpatch_exit_code(), 1);
  expect_one_report("EInOutError", "File access denied.",
                    "deleting 'locked.dpr'");
  EXPECT_EQ(double_file_bytes("first.dpr"), hello_converted);
  EXPECT_EQ(double_file_bytes("locked.dpr"), hello_source);
  EXPECT_EQ(double_file_bytes("out.txt"), hello_converted);
  EXPECT_EQ(double_file_bytes("last.dpr"), hello_source);
}

// A name is outside input written to a terminal: its quote and its control
// bytes are escaped, so that none of them acts on the terminal.
TEST_F(SrcpatchTest, TheSubjectQuotesTheNameSafely) {
  put_file("it's\x1b[2J.dpr", hello_source, file_attribute::read_only);
  EXPECT_EQ(srcpatch_exit_code(), 1);
  expect_one_report("EInOutError", "File access denied.",
                    "deleting 'it\\'s\\033[2J.dpr'");
}

struct ReportRow {
  const char* program_path;
  std::string message;
  std::string expected;
};

TEST_F(SrcpatchTest, ReportText) {
  const std::string long_message(2000, 'm');
  const ReportRow rows[] = {
      {"C:\\programs\\srcpatch.exe", "File access denied",
       "Exception Exception in module srcpatch.exe at 000008A2.\r\n"
       "File access denied.\r\n"},
      {"/usr/local/bin/srcpatch", "Ends in a full stop.",
       "Exception Exception in module srcpatch at 000008A2.\r\n"
       "Ends in a full stop.\r\n"},
      {"srcpatch", "",
       "Exception Exception in module srcpatch at 000008A2.\r\n\r\n"},
      {"C:\\a\\srcpatch.exe", long_message,
       ("Exception Exception in module srcpatch.exe at 000008A2.\r\n" +
        long_message)
           .substr(0, 1023)},
  };
  platform_double.load_address = 0x400000;
  for (const auto& row : rows) {
    platform_double.program_path = row.program_path;
    EXPECT_EQ(srcpatch::report_text(srcpatch::Exception(row.message), 0x4008A2),
              row.expected);
  }
  EXPECT_EQ(
      srcpatch::report_text(srcpatch::EInOutError("Disk full", 101), 0x400000),
      "Exception EInOutError in module srcpatch.exe at 00000000.\r\n"
      "Disk full.\r\n");
}

// A code without a message of its own is shown by its number.
TEST(IoErrorMessages, OtherCodesByTheirNumber) {
  for (const std::int32_t code : {32, 80, 183, 267}) {
    EXPECT_EQ(srcpatch::io_error_message(code),
              "I/O error " + std::to_string(code));
  }
}

TEST_F(SrcpatchTest, EveryExhaustionRaisesTheOneOutOfMemory) {
  program_start();
  srcpatch::start_error_layer();
  const srcpatch::Exception* raised_first = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      void* volatile block =
          ::operator new(std::numeric_limits<std::size_t>::max() / 2);
      ::operator delete(block);
      FAIL() << "the allocation did not fail";
    } catch (const srcpatch::RaisedError& raised) {
      EXPECT_EQ(raised.error.get(), srcpatch::out_of_memory.get());
      EXPECT_EQ(raised.error->class_name(), "EOutOfMemory");
      EXPECT_EQ(raised.error->message, "Out of memory");
      if (raised_first != nullptr) {
        EXPECT_EQ(raised.error.get(), raised_first);
      }
      raised_first = raised.error.get();
    }
  }
  srcpatch::begin_step(srcpatch::Step::read_source, "huge.dpr");
  EXPECT_EQ(exit_code_of([] {
              srcpatch::report_unhandled_error(*srcpatch::out_of_memory,
                                               0x400010);
            }),
            1);
  expect_one_report("EOutOfMemory", "Out of memory.", "reading 'huge.dpr'");
  EXPECT_EQ(srcpatch::out_of_memory, nullptr);  // freed at the end
  EXPECT_EQ(runtime_error_hook, nullptr);
}

TEST_F(SrcpatchTest, AFaultEndsInOneReport) {
  const std::pair<Fault, const char*> rows[] = {
      {Fault::access_violation, "Access violation."},
      {Fault::stack_overflow, "Stack overflow."},
      {Fault::other, "Processor fault."},
  };
  for (const auto& [fault, message_line] : rows) {
    reset_platform_double();
    put_file("a.dpr", hello_source);
    program_start();
    srcpatch::start_error_layer();
    srcpatch::begin_step(srcpatch::Step::write_scratch);
    const Fault raised = fault;
    EXPECT_EQ(exit_code_of([raised] {
                platform_double.fault_handler(
                    raised, platform_double.load_address + 0x20);
              }),
              1);
    expect_one_report("EProcessorFault", message_line, "writing 'out.txt'");
    const std::string& text = platform_double.boxes[0].text;
    EXPECT_EQ(text.substr(text.find(" at ") + 4, 8), "00000020");
    EXPECT_EQ(double_file_bytes("a.dpr"), hello_source);
  }
}

}  // namespace
