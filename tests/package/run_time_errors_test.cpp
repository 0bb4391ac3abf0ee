// The list of run-time errors that a build's package carries, held against
// the code's own tables: every number that a console program can end with
// stands as an entry of the console programs' part, every message of
// srcpatch's table stands beside its code in srcpatch's part, and every code
// that the build's platform names stands as an entry somewhere.
//
//   run_time_errors_tests TEXT
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "error_layer.h"
#include "platform_codes.h"
#include "program_frame.h"

using namespace runtime;

namespace {

std::string text_path;

struct Parts {
  std::vector<std::string> console;
  std::vector<std::string> srcpatch;
};

// The console programs' part runs up to the heading "srcpatch", srcpatch's
// from there to the next heading; a heading is a line underlined with "-".
Parts read_parts(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  Parts parts;
  std::vector<std::string>* part = &parts.console;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool heading =
        i + 1 < lines.size() && !lines[i + 1].empty() &&
        lines[i + 1].find_first_not_of('-') == std::string::npos;
    if (heading && lines[i] == "srcpatch") {
      part = &parts.srcpatch;
    } else if (heading && part == &parts.srcpatch) {
      part = nullptr;
    }
    if (part != nullptr) part->push_back(lines[i]);
  }
  return parts;
}

// An entry is a line that starts, indented by at most six blanks, with its
// number or with numbers parted by ", "; an explanation's lines are indented
// further.
std::set<std::int32_t> entry_numbers(const std::vector<std::string>& lines) {
  static const std::regex entry(R"(^ {0,6}(\d+(, \d+)*)( |$))");
  static const std::regex digits(R"(\d+)");
  std::set<std::int32_t> numbers;
  for (const auto& line : lines) {
    std::smatch match;
    if (!std::regex_search(line, match, entry)) continue;
    const std::string list = match[1];
    for (std::sregex_iterator number(list.begin(), list.end(), digits);
         number != std::sregex_iterator(); ++number) {
      numbers.insert(std::stoi(number->str()));
    }
  }
  return numbers;
}

bool some_line_holds(const std::vector<std::string>& lines, std::int32_t code,
                     const std::string& message) {
  const std::regex number("(^|[^0-9])" + std::to_string(code) + "([^0-9]|$)");
  for (const auto& line : lines) {
    if (line.find(message) != std::string::npos &&
        std::regex_search(line, number)) {
      return true;
    }
  }
  return false;
}

class RunTimeErrorsText : public testing::Test {
 protected:
  void SetUp() override {
    parts = read_parts(text_path);
    ASSERT_FALSE(parts.console.empty()) << text_path;
    ASSERT_FALSE(parts.srcpatch.empty()) << text_path << " has no srcpatch";
  }
  Parts parts;
};

TEST_F(RunTimeErrorsText, EveryFaultsNumberIsAConsoleEntry) {
  const auto numbers = entry_numbers(parts.console);
  for (int fault = 0; fault <= static_cast<int>(Fault::other); ++fault) {
    const auto number = fault_error_number(static_cast<Fault>(fault));
    EXPECT_TRUE(numbers.count(number)) << "fault " << fault << ": " << number;
  }
}

TEST_F(RunTimeErrorsText, EveryKindAndCodeOfTheProgramsIsAConsoleEntry) {
  const auto numbers = entry_numbers(parts.console);
  for (const auto kind :
       {error_kind::memory_exhausted, error_kind::float_overflow}) {
    const auto number = run_time_error_number(kind);
    EXPECT_TRUE(numbers.count(number)) << "kind " << kind << ": " << number;
  }
  for (const auto code :
       {io_code::read_beyond_end, io_code::invalid_number, 0x100}) {
    const auto number = io_error_number(code);
    EXPECT_TRUE(numbers.count(number)) << "I/O code " << code << ": " << number;
  }
}

TEST_F(RunTimeErrorsText, EverySrcpatchMessageStandsBesideItsCode) {
  for (const auto& row : srcpatch::io_error_messages) {
    EXPECT_TRUE(some_line_holds(parts.srcpatch, row.code,
                                std::string(row.message) + "."))
        << row.code << " " << row.message;
  }
  EXPECT_TRUE(some_line_holds(
      parts.srcpatch, io_code::sharing_violation,
      srcpatch::io_error_message(io_code::sharing_violation) + "."));
}

TEST_F(RunTimeErrorsText, EveryCodeOfThePlatformIsAnEntry) {
  auto numbers = entry_numbers(parts.console);
  numbers.merge(entry_numbers(parts.srcpatch));
  for (const auto code : platform_codes()) {
    EXPECT_TRUE(numbers.count(code)) << "platform code " << code;
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: run_time_errors_tests TEXT\n";
    return 2;
  }
  text_path = argv[1];
  return RUN_ALL_TESTS();
}
