// tripbook under a failure of every platform call in turn, on a pipe and on
// a console, under input that ends before each line, and with each block of
// a listing line refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "text_channel.h"
#include "tripbook.h"

using namespace runtime;

namespace {

const Dialogue dialogue = {
    "tripbook", [] { run_tripbook(); },
    "2\nSofia\nVarna\n443.5\n25\n5 3 2024\n7\n6 3 2024\n9\n"
    "Burgas\nRuse\n1e2\n12.75\n30 1 2024\n22\n2 2 2024\n6\n\n"};

TEST(FaultSweep, TripbookOnAPipeAndOnAConsole) {
  sweep_console_on_both(dialogue);
}

// tripbook, which cannot get a count from input that ends at once, ends
// with run-time error 100.
TEST(FaultSweep, TripbookInputEndingAtEveryLineOfTheDialogue) {
  sweep_input_endings(dialogue, 100);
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

}  // namespace
