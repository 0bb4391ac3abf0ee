// The real-number text against the C library on values like the trip
// register's distances and prices. Each benchmark converts the same values
// with both, in turns, and reports nanoseconds per value for each and the
// ratio (the C library's time over ours: above 1 means ours is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform.h"
#include "program_frame.h"
#include "real_text.h"

using namespace runtime;

namespace {

constexpr int value_count = 1024;

// Distances of up to 2000 with one decimal and prices of up to 5000 with two,
// as tokens and as the doubles the trip register stores.
struct Sample {
  std::vector<std::string> tokens;
  std::vector<Extended> values;
};

Sample tripbook_sample() {
  std::mt19937_64 random{1024};
  Sample sample;
  for (int i = 0; i < value_count; ++i) {
    const bool price = i % 2 == 1;
    const auto whole = random() % (price ? 5000 : 2000);
    const auto fraction = random() % (price ? 100 : 10);
    char token[32];
    std::snprintf(token, sizeof token, price ? "%llu.%02llu" : "%llu.%llu",
                  static_cast<unsigned long long>(whole),
                  static_cast<unsigned long long>(fraction));
    sample.tokens.emplace_back(token);
    sample.values.push_back(
        extended_of_double(store_double(*parse_real(token))));
  }
  return sample;
}

const Sample sample = tripbook_sample();

using Clock = std::chrono::steady_clock;

template <typename Ours, typename Theirs>
void compare(benchmark::State& state, Ours ours, Theirs theirs) {
  Clock::duration ours_time{};
  Clock::duration theirs_time{};
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < value_count; ++i) ours(i);
    const auto middle = Clock::now();
    for (int i = 0; i < value_count; ++i) theirs(i);
    ours_time += middle - start;
    theirs_time += Clock::now() - middle;
  }
  const double values = static_cast<double>(state.iterations()) * value_count;
  const auto per_value = [&](Clock::duration time) {
    return std::chrono::duration<double, std::nano>(time).count() / values;
  };
  state.counters["ours_ns"] = per_value(ours_time);
  state.counters["c_library_ns"] = per_value(theirs_time);
  state.counters["ratio"] = per_value(theirs_time) / per_value(ours_time);
}

void fixed_width_4_decimals_2(benchmark::State& state) {
  compare(
      state,
      [](int i) {
        benchmark::DoNotOptimize(real_text(sample.values[i], 4, 2));
      },
      [](int i) {
        char text[64];
        std::snprintf(text, sizeof text, "%*.*Lf", 4, 2, sample.values[i]);
        benchmark::DoNotOptimize(text);
      });
}

// Width 24 gives 16 significant digits, as "%.15Le" does.
void scientific_width_24(benchmark::State& state) {
  compare(
      state,
      [](int i) {
        benchmark::DoNotOptimize(real_text(sample.values[i], 24, -1));
      },
      [](int i) {
        char text[64];
        std::snprintf(text, sizeof text, "%*.*Le", 24, 15, sample.values[i]);
        benchmark::DoNotOptimize(text);
      });
}

void read_token(benchmark::State& state) {
  compare(
      state,
      [](int i) { benchmark::DoNotOptimize(parse_real(sample.tokens[i])); },
      [](int i) {
        benchmark::DoNotOptimize(
            std::strtold(sample.tokens[i].c_str(), nullptr));
      });
}

BENCHMARK(fixed_width_4_decimals_2);
BENCHMARK(scientific_width_24);
BENCHMARK(read_token);

}  // namespace

int main(int argc, char** argv) {
  platform_load_floating_point_setting(floating_point_control_word);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
