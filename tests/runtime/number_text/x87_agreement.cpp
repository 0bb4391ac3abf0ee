/*
 * Carries out one operation on the x87 unit and in software and describes any difference as text.
 * Operands cross between SoftExtended and long double as raw bytes, so no conversion can alter
 * them on the way. Call start_x87_agreement first: the unit's precision, rounding and masked
 * faults are the setting that the comparison rests on.
 */
#include "x87_agreement.h"

#include <bit>
#include <cstring>
#include <sstream>

using namespace runtime;

namespace {

constexpr std::uint16_t all_faults_masked = 0x037F;
constexpr std::uint16_t overflow_flag = 0x0008;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// The significand fills bytes 0 to 7 and the sign with the exponent bytes 8 and 9; software reads
// the same layout back, leaving out the padding.
long double hardware(SoftExtended v) {
  long double x = 0;
  std::memcpy(&x, &v.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &v.sign_and_exponent, 2);
  return x;
}

SoftExtended software(long double x) {
  SoftExtended v;
  std::memcpy(&v.significand, &x, 8);
  std::memcpy(&v.sign_and_exponent, reinterpret_cast<char*>(&x) + 8, 2);
  return v;
}

// The unit's exception flags stay set until cleared, so without this an earlier overflow would be
// charged to the next operation.
void clear_flags() {
  asm volatile("fnclex");
}

bool overflow_flagged() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return (status & overflow_flag) != 0;
}

// The unit's result of a two-operand operation, kept from being folded.
SoftResult unit_result(Operation operation, SoftExtended a, SoftExtended b) {
  volatile long double x = hardware(a);
  volatile long double y = hardware(b);
  // The volatile reads of x and y come after this clearing, and the volatile store to kept comes
  // before the status is read; together they hold the operation between the two.
  clear_flags();
  long double r = 0;
  switch (operation) {
    case Operation::multiply: r = x * y; break;
    case Operation::divide: r = x / y; break;
    default: r = x + y; break;
  }
  volatile long double kept = r;
  return {software(kept), overflow_flagged()};
}

SoftResult soft_result(Operation operation, SoftExtended a, SoftExtended b) {
  switch (operation) {
    case Operation::multiply: return soft_multiply(a, b);
    case Operation::divide: return soft_divide(a, b);
    default: return soft_add(a, b);
  }
}

// Sign and exponent, then significand, in hexadecimal without leading zeros: 1.0 is
// 3FFF:8000000000000000.
std::string text(SoftExtended v) {
  std::ostringstream out;
  out << std::hex << std::uppercase << v.sign_and_exponent << ":"
      << v.significand;
  return out.str();
}

// Compares bits, not values: zeros of opposite sign differ, and a NaN equals itself when its bits
// match.
bool same(SoftExtended a, SoftExtended b) {
  return a.significand == b.significand &&
         a.sign_and_exponent == b.sign_and_exponent;
}

// Compares with ==, so callers pass extended values as their text and doubles as their bits, which
// keeps the comparison exact.
template <typename T>
std::string unless_same(const T& unit, const T& soft, const std::string& what) {
  if (unit == soft) return {};
  std::ostringstream out;
  out << what << ": unit " << unit << ", software " << soft;
  return out.str();
}

std::string two_operands(Operation operation, SoftExtended a, SoftExtended b) {
  const SoftResult unit = unit_result(operation, a, b);
  const SoftResult soft = soft_result(operation, a, b);
  if (same(unit.value, soft.value) && unit.overflow == soft.overflow) return {};
  return "operation " + std::to_string(static_cast<int>(operation)) + " of " +
         text(a) + " and " + text(b) + ": unit " + text(unit.value) +
         (unit.overflow ? " overflow" : "") + ", software " + text(soft.value) +
         (soft.overflow ? " overflow" : "");
}

}  // namespace

void start_x87_agreement() {
  asm volatile("fninit\n\tfldcw %0" : : "m"(all_faults_masked));
}

SoftExtended canonical(std::uint64_t significand,
                       std::uint16_t sign_and_exponent) {
  // A NaN pattern becomes the infinity of its sign.
  if ((sign_and_exponent & 0x7FFF) == 0x7FFF) significand = top_bit;
  if ((sign_and_exponent & 0x7FFF) == 0) {
    // With exponent 0 a set leading bit would be a second encoding of a small value; with other
    // exponents a clear one is a pattern the unit rejects as invalid.
    significand &= ~top_bit;
  } else {
    significand |= top_bit;
  }
  return {significand, sign_and_exponent};
}

std::string disagreement(Operation operation, SoftExtended a, SoftExtended b) {
  switch (operation) {
    case Operation::multiply:
    case Operation::divide:
    case Operation::add: return two_operands(operation, a, b);
    case Operation::of_integer: {
      // Volatile makes the unit convert at run time, instead of the compiler beforehand.
      const volatile std::uint64_t n = a.significand;
      return unless_same(text(software(static_cast<long double>(n))),
                         text(soft_of_integer(n)),
                         "integer " + std::to_string(n));
    }
    case Operation::of_double: {
      const volatile double d = std::bit_cast<double>(a.significand);
      return unless_same(text(software(d)), text(soft_of_double(d)),
                         "double " + text({a.significand, 0}));
    }
    case Operation::to_double: {
      const volatile long double x = hardware(a);
      const auto unit = std::bit_cast<std::uint64_t>(static_cast<double>(x));
      const auto soft = std::bit_cast<std::uint64_t>(soft_to_double(a));
      return unless_same(unit, soft, "to double " + text(a));
    }
    case Operation::rounded_integer: {
      const volatile long double x = hardware(a);
      std::int64_t unit;
      // fistpll pops the register it stores, which the "st" clobber tells the compiler. It rounds
      // by the loaded setting, ties to even: 2.5 gives 2.
      asm("fistpll %0" : "=m"(unit) : "t"(x) : "st");
      return unless_same(unit, soft_rounded_integer(a),
                         "integer of " + text(a));
    }
    case Operation::less: {
      const volatile long double x = hardware(a);
      const volatile long double y = hardware(b);
      return unless_same(x < y, soft_less(a, b), text(a) + " < " + text(b));
    }
  }
  // Each listed operation has returned by now. A new one needs its own case, since an empty result
  // means agreement.
  return {};
}
