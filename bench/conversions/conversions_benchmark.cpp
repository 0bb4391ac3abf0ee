// The runtime's conversions against the C library, in one Google Benchmark
// run that ends with the ratio of the medians for each pair.
//
//   conversions_benchmark [GOOGLE BENCHMARK FLAGS]
//
// Nine repetitions in a random order by default; the measurements also go to
// a JSON file (conversions_benchmark.json unless --benchmark_out names
// another), from which the ratios are read back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "conversion_cases.h"
#include "platform.h"
#include "program_frame.h"

using namespace runtime;

namespace {

void register_side(const ConversionInputs& inputs, std::string_view name,
                   std::string_view side, ConversionRun run) {
  benchmark::RegisterBenchmark(
      (std::string(name) + "/" + std::string(side)).c_str(),
      [run, &inputs](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(run(inputs));
        state.SetItemsProcessed(
            state.iterations() *
            static_cast<std::int64_t>(conversion_item_count));
      });
}

std::string value_of_key(const std::string& line, std::string_view key) {
  std::string quoted(1, '"');
  quoted.append(key).append("\": ");
  const auto at = line.find(quoted);
  if (at == std::string::npos) return {};
  auto value = line.substr(at + quoted.size());
  if (!value.empty() && value.back() == ',') value.pop_back();
  if (value.size() >= 2 && value.front() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Nanoseconds per item of every median in the JSON output, by run name.
std::map<std::string, double> medians_in(const std::string& path) {
  std::map<std::string, double> medians;
  std::ifstream json(path);
  std::string line, run_name, aggregate;
  while (std::getline(json, line)) {
    if (auto v = value_of_key(line, "run_name"); !v.empty()) run_name = v;
    if (auto v = value_of_key(line, "aggregate_name"); !v.empty()) {
      aggregate = v;
    }
    const auto rate = value_of_key(line, "items_per_second");
    if (!rate.empty() && aggregate == "median") {
      medians[run_name] = 1e9 / std::stod(rate);
      aggregate.clear();
    }
  }
  return medians;
}

std::string out_path(const std::vector<char*>& arguments) {
  constexpr std::string_view flag = "--benchmark_out=";
  std::string path;
  for (std::string_view argument : arguments) {
    if (argument.starts_with(flag)) path = argument.substr(flag.size());
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  // The x87 setting the programs run with; the Windows default rounds to 53
  // bits.
  platform_load_floating_point_setting(floating_point_control_word);
  std::vector<char*> arguments = {argv[0]};
  std::string repetitions = "--benchmark_repetitions=9";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  // Repetitions of all the benchmarks in a random order, so that a slow
  // stretch of the machine does not fall on one side of a pair.
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  // One JSON file for each build of the runtime: the program's own name.
  std::string out =
      "--benchmark_out=" + std::filesystem::path(argv[0]).filename().string() +
      ".json";
  arguments.insert(arguments.end(), {repetitions.data(), aggregates.data(),
                                     interleaving.data(), out.data()});
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  const auto json_path = out_path(arguments);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
    return 1;
  }
  const ConversionInputs inputs = make_conversion_inputs();
  for (const auto& c : conversion_cases) {
    register_side(inputs, c.name, "ours", c.ours);
    register_side(inputs, c.name, c.reference_name, c.reference);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto medians = medians_in(json_path);
  std::vector<MeasuredCase> measured;
  for (const auto& c : conversion_cases) {
    const auto ours = medians.find(std::string(c.name) + "/ours");
    const auto theirs =
        medians.find(std::string(c.name) + "/" + std::string(c.reference_name));
    if (ours == medians.end() || theirs == medians.end()) continue;
    measured.push_back({&c, ours->second, theirs->second});
  }
  print_ratios(measured);
}
