// Writes a random tripbook dialogue as a case file: the input typed in many
// forms, and the output expected of it, from a model of the trip register
// kept apart from the program's own code.
//
//   trip_batch SEED COUNT [ended]
//
// With "ended" the input stops in the middle of the entry. The case goes to
// standard output through the text layer, so its bytes are the same on
// every build.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace {

// Passed by reference through all the makers of input; a draw added or moved changes the ones
// after it.
struct Random {
  std::uint64_t state;
};

// A 64-bit linear congruential generator: the same numbers on every build.
std::uint32_t next(Random& random) {
  random.state = random.state * 6364136223846793005ULL + 1442695040888963407ULL;
  // The low bits of such a generator repeat after short periods, so the upper 31 are taken; the
  // result is below 2147483648.
  return static_cast<std::uint32_t>(random.state >> 33);
}

std::int32_t between(Random& random, std::int32_t low, std::int32_t high) {
  // Both ends can be drawn: -2 to 33 gives a span of 36, added to low as 0 to 35. high must not be
  // below low.
  const auto span = static_cast<std::uint32_t>(high - low) + 1;
  return low + static_cast<std::int32_t>(next(random) % span);
}

bool chance(Random& random, std::int32_t percent) {
  return between(random, 1, 100) <= percent;
}

// The list must not be empty, since its size is the divisor. The result refers into the list and
// is not a copy.
template <typename T>
const T& pick(Random& random, const std::vector<T>& choices) {
  return choices[next(random) % choices.size()];
}

// Places as typed; \r is a lone CR, which the program drops, and \xE9 a byte
// above 127. Some differ only in letter case, a blank or a prefix.
const std::vector<std::string> typed_places = {
    "Sofia",
    "Sof",
    "sofia",
    "SOFIA",
    "Sofia ",
    " Sofia",
    "Varna",
    "Zeta",
    "alfa",
    "Alfa",
    "",
    " ",
    "Plovdiv",
    "Burgas",
    "Ruse",
    "Veliko Tarnovo",
    "Sof\ria",
    "\xE9tropole",
    "Etropole",
    "~Tilde",
    "0 Zero",
    "Stara Zagora i okolnostite na grada do reka X",
    "Stara Zagora i okolnostite na grada do reka Xyz and more",
};

// Years with stamps that sort out of time order: a fifth digit, a minus sign.
const std::vector<std::int32_t> unusual_years = {10000, 123456, 9999, -5,   0,
                                                 999,   -2024,  -1,   99999};

// The lowest 32-bit number is written as a difference because 2147483648 alone does not fit an
// int.
const std::vector<std::int32_t> huge_numbers = {
    2147483647, -2147483647 - 1, 2000000000, -2000000000, 100000000, 89478486};

// The fields hold whatever was typed, with no calendar check: day 33 or month 13 is kept as it is.
struct ModelMoment {
  std::int32_t day;
  std::int32_t month;
  std::int32_t year;
  std::int32_t hour;
};

// Amounts are whole cents, so the expected text needs no rounding, and the sign stands apart so
// that a negative zero is not lost. The stamps and hours are empty until derive fills them.
struct ModelTrip {
  std::string from;
  std::string to;
  std::int64_t distance_cents;
  std::int64_t price_cents;
  bool distance_negative;
  bool price_negative;
  ModelMoment leave;
  ModelMoment reach;
  std::string leave_stamp;
  std::string reach_stamp;
  std::int32_t hours;
};

// One read statement's input lines, kept whole so that an ended input stops
// between two statements.
using Statement = std::vector<std::string>;

std::string without_lone_cr(std::string_view typed) {
  std::string kept;
  for (const char c : typed) {
    if (c != '\r') kept += c;
  }
  return kept;
}

// The case format writes \r and bytes above 127 as printf escapes.
std::string escaped(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // A plain char may be signed, and byte E9 would then give a negative index into hex; as 233 it
    // gives 14 and 9, written as \xE9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (byte >= 128) {
      out += "\\x";
      out += hex[byte / 16];
      out += hex[byte % 16];
    } else {
      out += c;
    }
  }
  return out;
}

std::string blanks(Random& random) {
  return std::string(static_cast<std::size_t>(between(random, 1, 3)),
                     chance(random, 20) ? '\t' : ' ');
}

// A whole number in one of the forms a number read accepts.
std::string typed_integer(Random& random, std::int32_t value) {
  // Two hexadecimal digits reach 255 at most, hence the bound; 10 is typed as $0a.
  if (value >= 0 && value < 256 && chance(random, 5)) {
    static constexpr char hex[] = "0123456789abcdef";
    return std::string("$") + hex[value / 16] + hex[value % 16];
  }
  if (value >= 0 && chance(random, 5))
    return std::string("+").append(std::to_string(value));
  return std::to_string(value);
}

std::string cents_text(std::int64_t cents) {
  // 5 cents give "5", padded to "05", and so 0.05. cents must not be negative: the sign is added
  // by the callers.
  std::string fraction = std::to_string(cents % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return std::to_string(cents / 100) + "." + fraction;
}

// An amount of cents in one of the forms a real read accepts.
std::string typed_amount(Random& random, std::int64_t cents, bool negative) {
  const std::string sign = negative ? "-" : "";
  // The forms all stand for the same value. One that does not suit the amount breaks out of the
  // switch to the full form with two decimals, which a draw of 4 takes directly.
  switch (between(random, 0, 4)) {
    case 0:
      if (cents % 100 == 0) return sign + std::to_string(cents / 100);
      break;
    case 1: return sign + std::to_string(cents) + "e-2";
    case 2:
      // Below 1.00 the text starts with a single 0, which is left out: 50 cents are typed as .50.
      if (cents < 100) return sign + cents_text(cents).substr(1);
      break;
    case 3:
      // A last digit of 0 can go without changing the value: 1250 cents are typed as 12.5.
      if (cents % 10 == 0) {
        const auto text = cents_text(cents);
        return sign + text.substr(0, text.size() - 1);
      }
      break;
  }
  return sign + cents_text(cents);
}

// Two draws in a hundred give a number from huge_numbers, whatever the range asked for, so that
// the sums and durations made from it may wrap.
std::int32_t random_field(Random& random, std::int32_t low, std::int32_t high) {
  if (chance(random, 2)) return pick(random, huge_numbers);
  return between(random, low, high);
}

ModelMoment random_moment(Random& random) {
  ModelMoment moment{};
  moment.day = random_field(random, -2, 33);
  // Most months are real ones, so that model_hours usually finds a month length; the others reach
  // its case of no length.
  moment.month = chance(random, 90) ? between(random, 1, 12)
                                    : random_field(random, -1, 14);
  moment.year = chance(random, 90) ? between(random, 2020, 2025)
                                   : pick(random, unusual_years);
  moment.hour = random_field(random, -3, 30);
  return moment;
}

// Adds as unsigned because signed overflow is undefined: 2147483647 and 1 give -2147483648.
// nearby_moment needs this, as a departure may hold a huge day or month.
std::int32_t wrapped_sum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                   static_cast<std::uint32_t>(b));
}

// An arrival close to the departure, so that durations cluster around a day.
ModelMoment nearby_moment(Random& random, const ModelMoment& leave) {
  ModelMoment reach = leave;
  // The next month with a day of 1 to 3 mostly puts the arrival's day below the departure's, the
  // case in which model_hours adds a month length. The year stays, so month 12 is followed by 13.
  if (chance(random, 30)) {
    reach.day = between(random, 1, 3);
    reach.month = wrapped_sum(leave.month, 1);
  } else {
    reach.day = wrapped_sum(leave.day, between(random, 0, 1));
  }
  reach.hour = between(random, 0, 23);
  return reach;
}

// Numbers spread over lines and blanks, with extra numbers now and then.
Statement typed_numbers(Random& random, const std::vector<std::int32_t>& values,
                        const std::string& line_end) {
  Statement lines;
  // A number read passes over blank lines and leading blanks, so neither changes the values
  // expected.
  if (chance(random, 5)) lines.push_back(line_end);
  std::string line = chance(random, 10) ? blanks(random) : "";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      // A line may break between two numbers of one statement; the lines still form one Statement,
      // so an ended input never stops between them.
      if (chance(random, 10)) {
        lines.push_back(line + line_end);
        line.clear();
      } else {
        line += blanks(random);
      }
    }
    line += typed_integer(random, values[i]);
  }
  // The extra number has no part in the model: what follows the last number on its line is to be
  // dropped by the program.
  if (chance(random, 5)) line += blanks(random) + std::to_string(next(random));
  lines.push_back(line + line_end);
  return lines;
}

// The duration rule, on unsigned numbers so that it wraps as 32 bits do.
std::int32_t model_hours(const ModelMoment& leave, const ModelMoment& reach) {
  std::uint32_t days = static_cast<std::uint32_t>(reach.day) -
                       static_cast<std::uint32_t>(leave.day);
  // A day of arrival below the day of departure adds the length of the departure month, once. From
  // 30.1 at 22 to 2.2 at 6 the days are 2 - 30 + 31 = 3, and the hours 6 - 22 + 72 = 56. Otherwise
  // months and years play no part: 5.1 to 6.3 counts as one day.
  if (static_cast<std::int32_t>(days) < 0) {
    // A month outside 1 to 12 matches no case, so the length stays 0 and the days stay negative.
    std::uint32_t length = 0;
    switch (leave.month) {
      case 4:
      case 6:
      case 9:
      case 11: length = 30; break;
      case 2: {
        const std::int64_t y = leave.year;
        length = (y % 400 == 0 || (y % 4 == 0 && y % 100 != 0)) ? 29 : 28;
        break;
      }
      case 1:
      case 3:
      case 5:
      case 7:
      case 8:
      case 10:
      case 12: length = 31; break;
    }
    days += length;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(reach.hour) -
                                   static_cast<std::uint32_t>(leave.hour) +
                                   24u * days);
}

// width is the least length, filled with blanks on the left, and 5 the greatest: 7 in width 2
// gives " 7", while 123456 is cut to "12345".
std::string stamp_piece(std::int32_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits.substr(0, 5);
}

// 5.3.2024 at 7 gives "2024 3 5   7". Stamps are compared as text, so year 10000 comes before
// 2024.
std::string model_stamp(const ModelMoment& m) {
  return stamp_piece(m.year, 4) + stamp_piece(m.month, 2) +
         stamp_piece(m.day, 2) + stamp_piece(m.hour, 4);
}

// The sign comes from the flag and not from the number, so a negative zero reads -0.00.
std::string amount_text(std::int64_t cents, bool negative) {
  return std::string(negative ? "-" : "").append(cents_text(cents));
}

// The text ends in a blank, which is why listing_line puts none after either moment.
std::string moment_text(const ModelMoment& m, const std::string& stamp) {
  return std::to_string(m.day) + "." + std::to_string(m.month) + "." +
         std::to_string(m.year) + " g. " + std::to_string(m.hour) + " (" +
         stamp + ") ";
}

std::string listing_line(const ModelTrip& t) {
  return t.from + " " + t.to + " " +
         amount_text(t.distance_cents, t.distance_negative) + " " +
         amount_text(t.price_cents, t.price_negative) + " " +
         moment_text(t.leave, t.leave_stamp) +
         moment_text(t.reach, t.reach_stamp) + std::to_string(t.hours);
}

// Compares as unsigned bytes, so a place that starts with E9 comes after "~Tilde" even where char
// is signed. A prefix comes first: "Sof" before "Sofia".
bool bytes_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
}

// Trips with equal keys keep the order they had, which makes the result depend on the sorts made
// before it.
void stable_sort_by(std::vector<ModelTrip>& table,
                    std::string ModelTrip::*key) {
  std::stable_sort(table.begin(), table.end(),
                   [key](const ModelTrip& a, const ModelTrip& b) {
                     return bytes_less(a.*key, b.*key);
                   });
}

// input holds the count statements first and then eight for each trip; make_batch relies on this
// when it cuts from the end.
struct Batch {
  std::vector<Statement> input;
  std::vector<std::string> output;
  std::string first_line;  // the prompts run together on the first line
};

void add_prompt(Batch& batch, std::string_view prompt) {
  batch.first_line += prompt;
}

// Count attempts that the prompt refuses before the count itself.
void enter_count(Random& random, Batch& batch, std::int32_t count) {
  // A refused count costs one more prompt and one more statement, and leaves nothing else in the
  // output.
  const std::vector<std::int32_t> refused = {0, 1001, -1, -1000, 5000};
  while (chance(random, 30)) {
    add_prompt(batch, "n=");
    batch.input.push_back(
        {typed_integer(random, pick(random, refused)) + "\n"});
  }
  add_prompt(batch, "n=");
  batch.input.push_back({std::to_string(count) + "\n"});
}

ModelTrip enter_trip(Random& random, Batch& batch) {
  const std::string line_end = chance(random, 20) ? "\r\n" : "\n";
  const std::string typed_from = pick(random, typed_places);
  const std::string typed_to = pick(random, typed_places);
  ModelTrip trip{};
  // CRs go before the cut, so they do not use up any of the 45 bytes. The two long Stara Zagora
  // places are the same after the cut, and are counted as one place.
  trip.from = without_lone_cr(typed_from).substr(0, 45);
  trip.to = without_lone_cr(typed_to).substr(0, 45);
  trip.distance_cents = chance(random, 50) ? between(random, 0, 99999)
                                           : between(random, 0, 99999999);
  trip.price_cents = between(random, 0, 999999);
  trip.distance_negative = chance(random, 3);
  trip.price_negative = chance(random, 3);
  trip.leave = random_moment(random);
  trip.reach = chance(random, 70) ? nearby_moment(random, trip.leave)
                                  : random_moment(random);

  // The eight statements follow in the order that forget_after numbers them, and make_batch counts
  // on eight to a trip, so a change here has to be made in both.
  add_prompt(batch, "vavedi myasto na trygvane:");
  batch.input.push_back({typed_from + line_end});
  add_prompt(batch, "vavedi myasto na pristigane:");
  batch.input.push_back({typed_to + line_end});
  add_prompt(batch, "vavedi razstoyanie v km:");
  batch.input.push_back(
      {typed_amount(random, trip.distance_cents, trip.distance_negative) +
       line_end});
  add_prompt(batch, "vavedi cena:");
  batch.input.push_back(
      {typed_amount(random, trip.price_cents, trip.price_negative) + line_end});
  add_prompt(batch, "vavedi data na tygvane:");
  batch.input.push_back(typed_numbers(
      random, {trip.leave.day, trip.leave.month, trip.leave.year}, line_end));
  add_prompt(batch, "vavedi chas na tygvane:");
  batch.input.push_back(typed_numbers(random, {trip.leave.hour}, line_end));
  add_prompt(batch, "vavedi data na pristigane:");
  batch.input.push_back(typed_numbers(
      random, {trip.reach.day, trip.reach.month, trip.reach.year}, line_end));
  add_prompt(batch, "vavedi chas na pristigane:");
  batch.input.push_back(typed_numbers(random, {trip.reach.hour}, line_end));
  return trip;
}

// What a trip holds when the input has ended after `kept` of its eight
// statements: every later text is empty and every later number 0.
void forget_after(ModelTrip& trip, int kept) {
  if (kept < 1) trip.from.clear();
  if (kept < 2) trip.to.clear();
  if (kept < 3) {
    trip.distance_cents = 0;
    trip.distance_negative = false;
  }
  if (kept < 4) {
    trip.price_cents = 0;
    trip.price_negative = false;
  }
  // The date and the hour are separate statements: with 5 kept the departure date stays and its
  // hour becomes 0. The hour is carried over here for the next line to judge.
  if (kept < 5) trip.leave = {0, 0, 0, trip.leave.hour};
  if (kept < 6) trip.leave.hour = 0;
  if (kept < 7) trip.reach = {0, 0, 0, trip.reach.hour};
  if (kept < 8) trip.reach.hour = 0;
}

// Runs after forget_after, since an ended input changes the moments that hours and stamps come
// from.
void derive(ModelTrip& trip) {
  trip.hours = model_hours(trip.leave, trip.reach);
  trip.leave_stamp = model_stamp(trip.leave);
  trip.reach_stamp = model_stamp(trip.reach);
}

void report(Batch& batch, std::vector<ModelTrip>& table) {
  const std::string separator(30, '-');
  // No prompt ends its line, so the first separator follows the last prompt directly.
  batch.output.push_back(batch.first_line + separator);
  stable_sort_by(table, &ModelTrip::to);
  for (const auto& trip : table) batch.output.push_back(listing_line(trip));
  batch.output.push_back(separator);
  // The same table is sorted again each time, so trips with equal departure stamps stay in order
  // of destination, and the last sort keeps this order among equal places of departure.
  stable_sort_by(table, &ModelTrip::leave_stamp);
  for (const auto& trip : table) {
    // Exactly 24 hours is not listed; 25 is.
    if (trip.hours > 24) batch.output.push_back(listing_line(trip));
  }
  batch.output.push_back(separator);
  stable_sort_by(table, &ModelTrip::from);
  // The map orders places as the sort does, so the counts come in the order of the listing. The
  // function has to be passed in, because a default-made pointer to it would be null.
  std::map<std::string, std::int32_t, decltype(&bytes_less)> counts(bytes_less);
  for (const auto& trip : table) {
    batch.output.push_back(listing_line(trip));
    ++counts[trip.from];
  }
  for (const auto& [place, count] : counts) {
    batch.output.push_back(place + " " + std::to_string(count));
  }
}

Batch make_batch(std::uint64_t seed, std::int32_t count, bool ended) {
  Random random{seed * 2654435761ULL + 1};
  Batch batch;
  enter_count(random, batch, count);
  std::vector<ModelTrip> table;
  for (std::int32_t i = 0; i < count; ++i) {
    table.push_back(enter_trip(random, batch));
  }
  if (ended) {
    const std::size_t statements = static_cast<std::size_t>(count) * 8;
    // kept is below the number of statements, so at least one is missing.
    const std::size_t kept = next(random) % statements;
    // With 2 trips and 11 statements kept, the last 5 of 16 go; the count statements stand before
    // them and stay.
    batch.input.resize(batch.input.size() - (statements - kept));
    for (std::size_t i = 0; i < table.size(); ++i) {
      // With 11 kept, the first trip gets 11, clamped to 8 and so whole, and the second gets 3,
      // its places and distance. Later trips would go below 0, hence the signed type.
      const auto kept_of_trip =
          static_cast<std::int64_t>(kept) - static_cast<std::int64_t>(i) * 8;
      forget_after(table[i], static_cast<int>(
                                 std::clamp<std::int64_t>(kept_of_trip, 0, 8)));
    }
  } else if (chance(random, 50)) {
    // The empty line after the last trip changes nothing in the expected output, so the input is
    // tried with and without it.
    batch.input.push_back({"\n"});
  }
  for (auto& trip : table) derive(trip);
  report(batch, table);
  return batch;
}

void write_case_line(std::string_view mark, std::string_view text) {
  write_text(standard_output, mark);
  write_text(standard_output, escaped(text));
  write_char(standard_output, '\n');
}

void write_case(const Batch& batch) {
  for (const auto& statement : batch.input) {
    for (const auto& line : statement) {
      // Each input line ends in an LF, which write_case_line writes itself. A CR before it is put
      // back after the cut, so that it shows as an escape: "Sofia" with CR and LF becomes "<
      // Sofia\r".
      const bool crlf = line.size() >= 2 && line.ends_with("\r\n");
      const auto text =
          std::string_view(line).substr(0, line.size() - (crlf ? 2 : 1));
      write_case_line("< ", std::string(text) + (crlf ? "\r" : ""));
    }
  }
  for (const auto& line : batch.output) write_case_line("> ", line);
  check_io();
}

}  // namespace

int main(int argc, char** argv) {
  program_start();
  // The program's own name counts in argc, so fewer than 3 means that the seed or the count is
  // missing.
  if (argc < 3) end_program(2);
  const auto seed = std::strtoull(argv[1], nullptr, 10);
  const auto count =
      static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 10));
  const bool ended = argc > 3 && std::string_view(argv[3]) == "ended";
  // The whole case is made in memory before its first line is written.
  write_case(make_batch(seed, count, ended));
  end_program(0);
}
