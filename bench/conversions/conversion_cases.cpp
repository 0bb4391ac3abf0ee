/*
 * Builds reproducible inputs for four number conversions, runs each through the runtime and
 * through the C library, and prints the measured pairs as a table. One seeded generator supplies
 * the integer blocks first, then the real tokens with their two parsed forms, then the integer
 * values, so an added or moved draw changes everything drawn after it. The two sides of a pair
 * walk the same items and fold their results into a sum by the same rule. The case table joins the
 * sides for the harnesses.
 */
#include "conversion_cases.h"

#include <cstdio>
#include <cstdlib>

#include "integer_text.h"
#include "text_channel.h"

using namespace runtime;

namespace {

// The field of the amounts tripbook writes, and a usual integer field.
constexpr std::int32_t real_width = 4;
constexpr std::int32_t real_decimals = 2;
constexpr std::int32_t integer_width = 6;

struct Random {
  std::uint64_t state;
};

// A 64-bit linear congruential generator: the same inputs on every build.
std::uint32_t next_random(Random& random) {
  random.state = random.state * 6364136223846793005ULL + 1442695040888963407ULL;
  // The upper half is taken because the low bits of a generator modulo a power of two repeat after
  // short periods.
  return static_cast<std::uint32_t>(random.state >> 32);
}

// Every length of decimal digits from 1 to 10 alike, a third of them
// negative.
std::int32_t random_integer(Random& random) {
  // Exclusive upper bounds: 1000 gives 0 to 999. The last is 2147483647 since ten to the tenth
  // does not fit 32 bits; the largest magnitude is then 2147483646, so the cast and the negation
  // cannot overflow.
  static constexpr std::array<std::uint32_t, 10> limits = {
      10,      100,      1000,      10000,      100000,
      1000000, 10000000, 100000000, 1000000000, 2147483647};
  const auto limit = limits[next_random(random) % limits.size()];
  const auto magnitude = static_cast<std::int32_t>(next_random(random) % limit);
  return next_random(random) % 3 == 0 ? -magnitude : magnitude;
}

// Amounts with two decimals, as typed into tripbook, and now and then a
// longer fraction or an exponent.
std::string random_real_token(Random& random) {
  const auto whole = next_random(random) % 1000000;
  const auto cents = next_random(random) % 100;
  char text[64];
  // Half the tokens are plain amounts, a quarter have nine decimals and a quarter an exponent.
  switch (next_random(random) % 4) {
    case 0:
      std::snprintf(text, sizeof text, "%u.%09u", whole,
                    next_random(random) % 1000000000);
      break;
    case 1:
      // The exponent runs from -20 to 19: whole 123456, cents 7 and a draw of 25 give "6.07E5".
      std::snprintf(text, sizeof text, "%u.%02uE%d", whole % 10, cents,
                    static_cast<int>(next_random(random) % 40) - 20);
      break;
    default: std::snprintf(text, sizeof text, "%u.%02u", whole, cents); break;
  }
  return text;
}

void add_integer_blocks(ConversionInputs& inputs, Random& random) {
  IntegerBlock block{};
  std::size_t used = 0;
  auto finish_block = [&] {
    // The same block is reused, so the blanks also wipe out what the previous, fuller block left
    // behind its last token.
    std::fill(block.bytes.begin() + used, block.bytes.end(), ' ');
    inputs.integer_blocks.push_back(block);
    block.token_count = 0;
    used = 0;
  };
  for (std::size_t i = 0; i < conversion_item_count; ++i) {
    const auto text = integer_text(random_integer(random), 0);
    // Each token is followed by a blank or, at every eighth, a line end.
    const char after = i % 8 == 7 ? '\n' : ' ';
    // The extra 1 is room for the separator; a token that does not fit with it starts a new block,
    // so none is split.
    if (used + text.length + 1 > block.bytes.size()) finish_block();
    std::copy_n(text.bytes.data(), text.length, block.bytes.data() + used);
    used += text.length;
    block.bytes[used++] = after;
    ++block.token_count;
  }
  // The last token is still pending here, as blocks are otherwise finished only when a further
  // token needs room.
  finish_block();
}

// The block as the platform would hand it to a channel at its end: once
// its bytes are taken, the channel meets the end of input.
void load_block(TextChannel& channel, const IntegerBlock& block) {
  std::copy(block.bytes.begin(), block.bytes.end(), channel.buffer.begin());
  channel.mode = ChannelMode::reading;
  channel.input_ended = true;
  channel.position = 0;
  channel.fill = channel_buffer_size;
}

std::uint64_t our_read_integer(const ConversionInputs& inputs) {
  static TextChannel channel;
  std::uint64_t sum = 0;
  for (const auto& block : inputs.integer_blocks) {
    load_block(channel, block);
    // The token count ends the loop, so the blank padding is never read as a number.
    for (std::int32_t i = 0; i < block.token_count; ++i) {
      // Through unsigned, a negative value adds its 32-bit pattern: -1 adds 4294967295. The strtol
      // side does the same, so equal values give equal sums.
      sum += static_cast<std::uint32_t>(read_integer(channel));
    }
  }
  return sum;
}

// strtol skips leading white space itself, as a number read does.
std::uint64_t strtol_read_integer(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  char text[channel_buffer_size + 1];
  for (const auto& block : inputs.integer_blocks) {
    // Matches the copy load_block makes, so both sides bear that cost.
    std::copy(block.bytes.begin(), block.bytes.end(), text);
    // The block has no terminator of its own, and strtol needs one to stop at.
    text[channel_buffer_size] = '\0';
    const char* next = text;
    for (std::int32_t i = 0; i < block.token_count; ++i) {
      char* end;
      sum += static_cast<std::uint32_t>(std::strtol(next, &end, 10));
      next = end;
    }
  }
  return sum;
}

std::uint64_t our_parse_real(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  for (const auto& token : inputs.real_tokens) {
    // A token that fails to parse counts as zero and adds nothing to the sum.
    const Extended value = parse_real(token).value_or(Extended{});
    sum += static_cast<std::uint64_t>(bits_of_extended(value).significand != 0);
  }
  return sum;
}

std::uint64_t strtold_parse_real(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  for (const auto& token : inputs.real_tokens) {
    sum +=
        static_cast<std::uint64_t>(std::strtold(token.c_str(), nullptr) != 0);
  }
  return sum;
}

std::uint64_t our_real_text(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  for (const auto value : inputs.real_values) {
    sum += real_text(value, real_width, real_decimals).length;
  }
  return sum;
}

std::uint64_t snprintf_real_text(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  // Ample: the largest inputs stay below 1E20, at most 20 digits, a point and two decimals.
  char text[256];
  for (const auto value : inputs.library_values) {
    sum += static_cast<std::uint64_t>(std::snprintf(
        text, sizeof text, "%*.*Lf", real_width, real_decimals, value));
  }
  return sum;
}

std::uint64_t our_integer_text(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  for (const auto value : inputs.integer_values) {
    sum += integer_text(value, integer_width).length;
  }
  return sum;
}

std::uint64_t snprintf_integer_text(const ConversionInputs& inputs) {
  std::uint64_t sum = 0;
  char text[256];
  for (const auto value : inputs.integer_values) {
    // The width is a minimum: 42 counts 6 characters, -1234567 counts 8.
    sum += static_cast<std::uint64_t>(
        std::snprintf(text, sizeof text, "%*d", integer_width, value));
  }
  return sum;
}

}  // namespace

// The names and the order matter elsewhere: conversions_count picks the item count by name and
// reads its total from entry 1, and the benchmark finds its medians under name/side.
const std::array<ConversionCase, 4> conversion_cases = {{
    {"read_integer", "strtol", our_read_integer, strtol_read_integer},
    {"parse_real", "strtold", our_parse_real, strtold_parse_real},
    {"real_text", "snprintf(%*.*Lf)", our_real_text, snprintf_real_text},
    {"integer_text", "snprintf(%*d)", our_integer_text, snprintf_integer_text},
}};

ConversionInputs make_conversion_inputs() {
  ConversionInputs inputs{};
  Random random{2024};
  add_integer_blocks(inputs, random);
  for (std::size_t i = 0; i < conversion_item_count; ++i) {
    inputs.real_tokens.push_back(random_real_token(random));
    const std::string& token = inputs.real_tokens.back();
    // Dereferenced unchecked, so every form random_real_token writes must be one parse_real
    // accepts.
    inputs.real_values.push_back(*parse_real(token));
    // Parsed from the same token, so both formatting sides get the same amount in their own type.
    inputs.library_values.push_back(std::strtold(token.c_str(), nullptr));
  }
  for (std::size_t i = 0; i < conversion_item_count; ++i) {
    inputs.integer_values.push_back(random_integer(random));
  }
  return inputs;
}

void print_ratios(const std::vector<MeasuredCase>& measured) {
  std::printf("\n%-13s %-20s %9s %9s %7s\n", "ours", "against", "ours ns",
              "their ns", "ratio");
  for (const auto& m : measured) {
    // Above 1 means ours is faster: 20 ns against 50 ns prints 2.50x.
    const double ratio = m.reference_nanoseconds / m.ours_nanoseconds;
    // The names are string views, which need not end in a null, so each is printed with its length
    // as an int precision.
    std::printf("%-13.*s %-20.*s %9.1f %9.1f %6.2fx\n",
                static_cast<int>(m.conversion->name.size()),
                m.conversion->name.data(),
                static_cast<int>(m.conversion->reference_name.size()),
                m.conversion->reference_name.data(), m.ours_nanoseconds,
                m.reference_nanoseconds, ratio);
  }
}
