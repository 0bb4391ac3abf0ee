// The extended format in software agrees with the x87 unit: every pair of a
// table of edges, then a seeded random run of operands of every kind.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform.h"
#include "program_frame.h"
#include "x87_agreement.h"

using namespace runtime;

namespace {

constexpr std::uint64_t top = std::uint64_t{1} << 63;
constexpr std::uint64_t quiet = top >> 1;
constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint16_t negative = 0x8000;
constexpr std::uint16_t one_exponent = 16383;
constexpr std::uint16_t largest_exponent = 0x7FFE;

struct X87Agreement : testing::Test {
  void SetUp() override { start_x87_agreement(); }
  void TearDown() override { platform_load_floating_point_setting(0x037F); }
};

// Zeros, the denormal boundaries, ones and halves that make ties, values
// whose sums and products carry into the exponent, the overflow edge, and
// quiet NaNs: two alike but for the sign, and one of a larger significand.
const std::vector<SoftExtended> edges = {
    {0, 0},
    {0, negative},
    {1, 0},
    {3, 0},
    {top - 1, 0},
    {top >> 1, 0},
    {top, 1},
    {top | 1, 1},
    {all_ones, 1},
    {top, 2},
    {top, one_exponent},
    {top, one_exponent | negative},
    {top | 1, one_exponent},
    {top | 3, one_exponent},
    {all_ones, one_exponent},
    {all_ones - 1, one_exponent},
    {0xC000000000000000, one_exponent},
    {0xA000000000000000, one_exponent + 3},  // 10
    {0xAAAAAAAAAAAAAAAB, one_exponent - 2},  // 1/3 rounded
    {top, one_exponent + 63},                // 2^63
    {top, one_exponent + 64},
    {top, one_exponent - 64},
    {top, 8191},
    {top, 8192},
    {top, 8254},
    {all_ones, 8191},
    {top, largest_exponent},
    {all_ones, largest_exponent},
    {all_ones, largest_exponent | negative},
    {top, 0x3FFF + 8191},
    {top, 0x7FFF},
    {top, 0x7FFF | negative},
    {top | quiet, 0x7FFF | negative},  // the default NaN
    {top | quiet, 0x7FFF},
    {all_ones, 0x7FFF},
};

TEST_F(X87Agreement, OnEveryPairOfEdges) {
  for (const Operation operation : all_operations) {
    for (const SoftExtended& a : edges) {
      for (const SoftExtended& b : edges) {
        const std::string difference = disagreement(operation, a, b);
        ASSERT_TRUE(difference.empty()) << difference;
      }
    }
  }
}

// Operands of the kinds that find faults: any exponent, exponents near the
// ends of the range and near one, denormals, and significands with long runs
// of zeros or ones below their leading bits, which make ties and carries.
struct Operands {
  std::mt19937_64 random{20261221};

  std::uint64_t below(std::uint64_t n) { return random() % n; }

  std::uint64_t significand() {
    const std::uint64_t bits = random();
    switch (below(4)) {
      case 0: return bits;
      case 1: return bits << below(64);
      case 2: return ~(bits << below(64));
      default: return top | bits >> (1 + below(63));
    }
  }

  std::uint16_t exponent() {
    switch (below(5)) {
      case 0: return static_cast<std::uint16_t>(below(0x7FFF));
      case 1: return static_cast<std::uint16_t>(below(70));
      case 2: return static_cast<std::uint16_t>(largest_exponent - below(70));
      case 3: return static_cast<std::uint16_t>(8160 + below(64));
      default:
        return static_cast<std::uint16_t>(one_exponent - 70 + below(140));
    }
  }

  SoftExtended value() {
    const auto sign = static_cast<std::uint16_t>(below(2) == 0 ? 0 : negative);
    return canonical(significand(), sign | exponent());
  }
};

TEST_F(X87Agreement, OnSeededRandomOperands) {
  Operands operands;
  constexpr int per_operation = 250000;
  for (const Operation operation : all_operations) {
    for (int i = 0; i < per_operation; ++i) {
      const SoftExtended a = operands.value();
      SoftExtended b = operands.value();
      // Sums are most telling between values of near exponents.
      if (operation == Operation::add && i % 2 == 0) {
        b.sign_and_exponent = static_cast<std::uint16_t>(
            (b.sign_and_exponent & negative) |
            ((a.sign_and_exponent & 0x7FFF) + operands.below(3)) % 0x7FFF);
        b = canonical(b.significand, b.sign_and_exponent);
      }
      const std::string difference = disagreement(operation, a, b);
      ASSERT_TRUE(difference.empty()) << difference;
    }
  }
}

}  // namespace
