// Writes the input of a tripbook run with many trips, the same bytes on every
// build: the count, then eight lines per trip as a user would type them.
//
//   trip_input [COUNT]   (1000 when no count is given)
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "integer_text.h"
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace {

constexpr std::int32_t default_trip_count = 1000;

constexpr std::array<std::string_view, 24> towns = {
    "Sofia",          "Plovdiv",    "Varna",   "Burgas",     "Ruse",
    "Stara Zagora",   "Pleven",     "Sliven",  "Dobrich",    "Shumen",
    "Pernik",         "Haskovo",    "Yambol",  "Pazardzhik", "Blagoevgrad",
    "Veliko Tarnovo", "Vratsa",     "Gabrovo", "Vidin",      "Kazanlak",
    "Asenovgrad",     "Kyustendil", "Montana", "Lovech"};

struct Random {
  std::uint64_t state;
};

// A 64-bit linear congruential generator: the same input on every build.
std::int32_t below(Random& random, std::int32_t bound) {
  random.state = random.state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::int32_t>((random.state >> 33) %
                                   static_cast<std::uint64_t>(bound));
}

// A line as typed, ending in LF.
void write_input_line(std::string_view text) {
  write_text(standard_output, text);
  write_char(standard_output, '\n');
}

void write_number(std::int32_t value) {
  write_input_line(text_of(integer_text(value, 0)));
}

// Cents as a decimal number with two places, as typed.
void write_amount(std::int32_t cents) {
  write_text(standard_output, text_of(integer_text(cents / 100, 0)));
  write_char(standard_output, '.');
  write_input_line(text_of(integer_text(cents % 100 + 100, 0)).substr(1));
}

void write_date(std::int32_t day, std::int32_t month, std::int32_t year) {
  write_text(standard_output, text_of(integer_text(day, 0)));
  write_char(standard_output, ' ');
  write_text(standard_output, text_of(integer_text(month, 0)));
  write_char(standard_output, ' ');
  write_number(year);
}

// A trip of one hour to three days.
void write_trip(Random& random) {
  const std::int32_t month = 1 + below(random, 12);
  const std::int32_t day = 1 + below(random, 28);
  const std::int32_t hour = below(random, 24);
  const std::int32_t hours = 1 + below(random, 72);
  write_input_line(
      towns[static_cast<std::size_t>(below(random, towns.size()))]);
  write_input_line(
      towns[static_cast<std::size_t>(below(random, towns.size()))]);
  write_amount(1000 + below(random, 90000));
  write_amount(500 + below(random, 15000));
  write_date(day, month, 2024);
  write_number(hour);
  write_date(day + (hour + hours) / 24, month, 2024);
  write_number((hour + hours) % 24);
}

}  // namespace

int main(int argc, char** argv) {
  program_start();
  const std::int32_t count =
      argc > 1 ? static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10))
               : default_trip_count;
  Random random{2024};
  write_number(count);
  for (std::int32_t i = 0; i < count; ++i) write_trip(random);
  write_input_line("");
  check_io();
  end_program(0);
}
