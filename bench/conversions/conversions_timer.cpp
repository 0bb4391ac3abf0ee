// The conversion cases under a plain timer, for the Windows build under Wine
// where Google Benchmark is not at hand: each repetition runs both sides of
// every case once, one after the other, and the ratios are of the medians.
//
//   conversions_timer [REPETITIONS]   (31 when none is given)
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "conversion_cases.h"
#include "platform.h"
#include "program_frame.h"

using namespace runtime;

namespace {

constexpr int default_repetitions = 31;

double nanoseconds_per_item(ConversionRun run, const ConversionInputs& inputs,
                            std::uint64_t& checksum) {
  const auto start = std::chrono::steady_clock::now();
  checksum += run(inputs);
  const std::chrono::duration<double, std::nano> taken =
      std::chrono::steady_clock::now() - start;
  return taken.count() / static_cast<double>(conversion_item_count);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // The x87 setting the programs run with; the Windows default rounds to 53
  // bits.
  platform_load_floating_point_setting(floating_point_control_word);
  const int repetitions =
      argc > 1 ? std::max(1, std::atoi(argv[1])) : default_repetitions;
  const ConversionInputs inputs = make_conversion_inputs();
  std::uint64_t checksum = 0;
  std::vector<MeasuredCase> measured;
  for (const auto& c : conversion_cases) {
    std::vector<double> ours, theirs;
    for (int i = 0; i < repetitions; ++i) {
      ours.push_back(nanoseconds_per_item(c.ours, inputs, checksum));
      theirs.push_back(nanoseconds_per_item(c.reference, inputs, checksum));
    }
    measured.push_back({&c, median(ours), median(theirs)});
  }
  print_ratios(measured);
  return checksum == 0 ? 1 : 0;
}
