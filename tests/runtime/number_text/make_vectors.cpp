// Writes the driver's vectors: lines "token<TAB>width<TAB>decimals" and, from
// the exact model, the line the driver must write for each (ended by CR LF,
// as the driver ends it).
//
//   make_vectors INPUT_FILE EXPECTED_FILE
//
// The random choices come from mt19937_64 alone, whose output the language
// fixes, so every build writes the same files.
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "exact_model.h"

using namespace runtime;

namespace {

using Random = std::mt19937_64;

std::uint64_t below(Random& random, std::uint64_t n) {
  return random() % n;
}

std::string digits(Random& random, std::uint64_t most) {
  std::string text;
  for (auto count = below(random, most + 1); count > 0; --count) {
    text += static_cast<char>('0' + below(random, 10));
  }
  return text;
}

// Each random choice in a statement of its own, so that every compiler makes
// them in the same order.
std::string distance_or_price(Random& random) {
  std::string token = std::to_string(below(random, 100000));
  return token.append(".").append(digits(random, 3));
}

std::string near_a_tie(Random& random) {
  std::string token = std::to_string(below(random, 1000));
  return token.append(".")
      .append(std::to_string(below(random, 100)))
      .append("5");
}

// Digits, a point and an exponent in any mix, with exponents near the ends of
// the double and extended ranges.
std::string any_token(Random& random) {
  constexpr const char* exponents[] = {"308",  "309",  "-324", "-325",
                                       "4931", "4932", "4933", "-4951",
                                       "5119", "5120", "-5120"};
  std::string token = below(random, 3) == 0 ? "-" : "";
  if (below(random, 8) == 0) token = below(random, 2) == 0 ? "+" : token;
  token += digits(random, 20);
  if (below(random, 2) == 0) token.append(".").append(digits(random, 20));
  if (below(random, 3) != 0) {
    token += below(random, 2) == 0 ? "e" : "E";
    if (below(random, 2) == 0) token += below(random, 2) == 0 ? "-" : "+";
    token +=
        below(random, 4) == 0
            ? exponents[below(random, 11)]
            : std::to_string(below(random, below(random, 2) == 0 ? 40 : 400));
  }
  // An empty token would take the width as its token.
  return token.empty() ? "." : token;
}

// The edges of the double range, where storing starts to overflow.
std::string near_the_largest_double(Random& random) {
  constexpr const char* tokens[] = {
      "1.7976931348623157e308",    "1.7976931348623158e308",
      "1.7976931348623159e308",    "-1.797693134862315807e308",
      "-1.797693134862315808e308", "4.9406564584124654e-324",
      "2.4703282292062327e-324",   "2.4703282292062328e-324",
      "2.2250738585072014e-308",   "1.1897314953572317e4932"};
  return tokens[below(random, 10)];
}

std::string malformed(Random& random) {
  constexpr const char* tokens[] = {"1e",    "1.2.3", "1,5", "inf", "$10",
                                    "-",     "+",     "e+",  "1e-", "5..",
                                    "1E5E5", "0x1p3", "nan", "+-1", "1d5"};
  return tokens[below(random, 15)];
}

std::string some_token(Random& random) {
  switch (below(random, 10)) {
    case 0:
    case 1:
    case 2: return distance_or_price(random);
    case 3: return near_a_tie(random);
    case 4: return near_the_largest_double(random);
    case 5: return malformed(random);
    default: return any_token(random);
  }
}

std::int32_t some_width(Random& random) {
  return below(random, 6) == 0 ? static_cast<std::int32_t>(below(random, 300))
                               : static_cast<std::int32_t>(below(random, 31));
}

std::int32_t some_decimals(Random& random) {
  return below(random, 8) == 0
             ? static_cast<std::int32_t>(below(random, 240))
             : static_cast<std::int32_t>(below(random, 22)) - 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_vectors INPUT_FILE EXPECTED_FILE\n";
    return 2;
  }
  Random random{4932};
  std::ofstream input(argv[1], std::ios::binary);
  std::ofstream expected(argv[2], std::ios::binary);
  constexpr int vector_count = 20000;
  for (int i = 0; i < vector_count; ++i) {
    const std::string token = some_token(random);
    const std::int32_t width = some_width(random);
    const std::int32_t decimals = some_decimals(random);
    input << token << '\t' << width << '\t' << decimals << '\n';
    expected << model_driver_line(token, width, decimals) << "\r\n";
  }
  return input.good() && expected.good() ? 0 : 1;
}
