// The extended format in software against the x87 unit, one operation at a
// time: both results, bit for bit, and the overflow the unit flags. The unit
// runs with every fault masked, so that an overflow gives its infinity and
// leaves its flag.
#pragma once

#include <cstdint>
#include <string>

#include "soft_extended.h"

enum class Operation {
  multiply,
  divide,
  add,
  of_integer,
  of_double,
  to_double,
  rounded_integer,
  less,
};

inline constexpr Operation all_operations[] = {
    Operation::multiply,        Operation::divide,    Operation::add,
    Operation::of_integer,      Operation::of_double, Operation::to_double,
    Operation::rounded_integer, Operation::less};

// Loads the unit's setting of the check: 64-bit significand, rounding to
// nearest, every fault masked.
void start_x87_agreement();

// Empty when the two agree on the operation; otherwise what each gave. The
// operations of one operand take a; of_integer and of_double take a's
// significand as the integer or the double's bits.
std::string disagreement(Operation operation, runtime::SoftExtended a,
                         runtime::SoftExtended b);

// Any 80-bit pattern as a value both know: a finite value or an infinity,
// with the leading bit set exactly where the exponent is not 0.
runtime::SoftExtended canonical(std::uint64_t significand,
                                std::uint16_t sign_and_exponent);
