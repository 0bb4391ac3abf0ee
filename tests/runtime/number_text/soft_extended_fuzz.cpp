// The extended format in software against the x87 unit on any operands: an
// input is an operation byte and two 80-bit patterns (significand, then sign
// and exponent, little-endian), made finite or infinite as both know them.
// Any disagreement ends the run with both results.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "fuzz_target.h"
#include "x87_agreement.h"

using namespace runtime;

namespace {

constexpr std::size_t operand_size = 10;

SoftExtended operand_from(const std::uint8_t* bytes) {
  std::uint64_t significand;
  std::uint16_t sign_and_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_and_exponent, bytes + 8, 2);
  return canonical(significand, sign_and_exponent);
}

}  // namespace

void check_input(FuzzInput bytes) {
  if (bytes.size() < 1 + 2 * operand_size) return;
  start_x87_agreement();
  const Operation operation =
      all_operations[bytes[0] % std::size(all_operations)];
  const SoftExtended a = operand_from(bytes.data() + 1);
  const SoftExtended b = operand_from(bytes.data() + 1 + operand_size);
  const std::string difference = disagreement(operation, a, b);
  if (!difference.empty()) {
    std::fprintf(stderr, "%s\n", difference.c_str());
    std::abort();
  }
}
