// The conversions of the runtime side by side with the C library calls a
// programmer would otherwise use. Each case runs one side over the whole
// input set once; the two harnesses (Google Benchmark natively, a plain timer
// on the Windows build) time the same cases and print the same ratios.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "real_text.h"
#include "text_channel.h"

// Integer tokens are laid out in blocks of the channel's size, padded with
// blanks, so a block handed to the channel holds whole tokens only.
struct IntegerBlock {
  std::array<char, runtime::channel_buffer_size> bytes;
  std::int32_t token_count;
};

struct ConversionInputs {
  std::vector<IntegerBlock> integer_blocks;
  std::vector<std::string> real_tokens;
  std::vector<runtime::Extended> real_values;
  std::vector<long double> library_values;  // the same, for the C library
  std::vector<std::int32_t> integer_values;
};

// Every set holds this many items: tokens, values.
inline constexpr std::size_t conversion_item_count = 4096;

// The same inputs on every build and every run.
ConversionInputs make_conversion_inputs();

// Runs one side over its whole input set; gives a checksum so that nothing
// is optimized away.
using ConversionRun = std::uint64_t (*)(const ConversionInputs& inputs);

struct ConversionCase {
  std::string_view name;
  std::string_view reference_name;
  ConversionRun ours;
  ConversionRun reference;
};

extern const std::array<ConversionCase, 4> conversion_cases;

struct MeasuredCase {
  const ConversionCase* conversion;
  double ours_nanoseconds;       // per item, median
  double reference_nanoseconds;  // per item, median
};

// One line per case: the two medians and their ratio.
void print_ratios(const std::vector<MeasuredCase>& measured);
