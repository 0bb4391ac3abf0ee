#include "tripbook.h"

#include <algorithm>
#include <string_view>

#include "integer_text.h"
#include "program_frame.h"
#include "real_text.h"
#include "text_channel.h"

using namespace runtime;

std::array<Trip, trip_table_size> trips;
std::int32_t trip_count = 0;
std::array<PlaceCount, trip_table_size> place_counts;
std::int32_t place_counts_used = 0;

namespace {

constexpr std::string_view count_prompt = "n=";
constexpr std::string_view separator = "------------------------------";

constexpr std::int32_t long_trip_hours = 24;

// Distances and prices are written in fixed notation in a field of 4.
constexpr std::int32_t amount_width = 4;
constexpr std::int32_t amount_decimals = 2;

// Months 1 to 12; February of a leap year has one day more.
constexpr std::array<std::int32_t, 12> days_in_month = {31, 28, 31, 30, 31, 30,
                                                        31, 31, 30, 31, 30, 31};

struct StampPiece {
  std::int32_t TripMoment::*field;
  std::int32_t minimum_width;
};

constexpr std::array<StampPiece, 4> stamp_pieces = {{
    {&TripMoment::year, 4},
    {&TripMoment::month, 2},
    {&TripMoment::day, 2},
    {&TripMoment::hour, 4},
}};

constexpr std::size_t stamp_piece_length = 5;

// Two's complement wrap-around to 32 bits, without signed overflow.
std::int32_t wrapped(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool is_leap_year(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

Place read_place() {
  const auto place = read_short_string<place_length>(standard_input);
  skip_line(standard_input);
  check_io();
  return place;
}

double read_amount() {
  const double amount = store_double(read_real(standard_input));
  skip_line(standard_input);
  check_io();
  return amount;
}

void read_date(TripMoment& moment) {
  moment.day = read_integer(standard_input);
  moment.month = read_integer(standard_input);
  moment.year = read_integer(standard_input);
  skip_line(standard_input);
  check_io();
}

std::int32_t read_hour() {
  const std::int32_t hour = read_integer(standard_input);
  skip_line(standard_input);
  check_io();
  return hour;
}

bool is_valid_count(std::int32_t count) {
  return count >= 1 && count <= largest_trip_count;
}

// Repeats the prompt until a count from 1 to largest_trip_count is read. The
// end of input is looked for right after the number, where the byte that
// ended it is already buffered, so a console never waits before the prompt.
void read_trip_count() {
  do {
    write_prompt(count_prompt);
    trip_count = read_integer(standard_input);
    const bool input_ended = at_end(standard_input);
    skip_line(standard_input);
    check_io();
    if (input_ended && !is_valid_count(trip_count)) {
      // Once the input has ended no valid count can arrive.
      pending_io_code = io_code::read_beyond_end;
      check_io();
    }
  } while (!is_valid_count(trip_count));
}

void write_amount(double amount) {
  write_real(standard_output, extended_of_double(amount), amount_width,
             amount_decimals);
}

// The departure or the arrival part of a listing line: date, hour and stamp.
void write_moment(const TripMoment& moment, const Stamp& stamp) {
  write_integer(standard_output, moment.day);
  write_char(standard_output, '.');
  write_integer(standard_output, moment.month);
  write_char(standard_output, '.');
  write_integer(standard_output, moment.year);
  write_text(standard_output, " g. ");
  write_integer(standard_output, moment.hour);
  write_text(standard_output, " (");
  write_text(standard_output, text_of(stamp));
  write_text(standard_output, ") ");
}

}  // namespace

Trip& trip_at(std::int32_t position) {
  return trips[position - 1];
}

void run_tripbook() {
  read_trip_count();
  place_counts_used = 0;
  enter_all_trips();
  print_reports();
  closing_pause();
}

void print_reports() {
  write_line(separator);
  report_by_arrival_place();
  write_line(separator);
  report_long_trips();
  write_line(separator);
  report_by_departure_place();
}

void enter_all_trips() {
  for (std::int32_t position = 1; position <= trip_count; ++position) {
    enter_trip(trip_at(position));
  }
}

void enter_trip(Trip& trip) {
  write_prompt("vavedi myasto na trygvane:");
  trip.departure_place = read_place();
  write_prompt("vavedi myasto na pristigane:");
  trip.arrival_place = read_place();
  write_prompt("vavedi razstoyanie v km:");
  trip.distance_km = read_amount();
  write_prompt("vavedi cena:");
  trip.price = read_amount();
  write_prompt("vavedi data na tygvane:");
  read_date(trip.departure);
  write_prompt("vavedi chas na tygvane:");
  trip.departure.hour = read_hour();
  write_prompt("vavedi data na pristigane:");
  read_date(trip.arrival);
  write_prompt("vavedi chas na pristigane:");
  trip.arrival.hour = read_hour();

  trip.duration_hours = duration_between(trip.departure, trip.arrival);
  trip.departure_stamp = make_stamp(trip.departure);
  trip.arrival_stamp = make_stamp(trip.arrival);
}

std::int32_t month_length(std::int32_t month, std::int32_t year) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return days_in_month[month - 1];
}

std::int32_t duration_between(const TripMoment& departure,
                              const TripMoment& arrival) {
  std::int32_t days = wrapped(std::int64_t{arrival.day} - departure.day);
  if (days < 0) {
    days = wrapped(std::int64_t{days} +
                   month_length(departure.month, departure.year));
  }
  return wrapped(std::int64_t{arrival.hour} - departure.hour +
                 std::int64_t{24} * days);
}

Stamp make_stamp(const TripMoment& moment) {
  Stamp stamp;
  for (const auto& piece : stamp_pieces) {
    const auto text = integer_text(moment.*piece.field, piece.minimum_width);
    append_text(stamp, text_of(text).substr(0, stamp_piece_length));
  }
  return stamp;
}

// One output statement: the check follows the line end.
void print_trip(const Trip& trip) {
  write_text(standard_output, text_of(trip.departure_place));
  write_char(standard_output, ' ');
  write_text(standard_output, text_of(trip.arrival_place));
  write_char(standard_output, ' ');
  write_amount(trip.distance_km);
  write_char(standard_output, ' ');
  write_amount(trip.price);
  write_char(standard_output, ' ');
  write_moment(trip.departure, trip.departure_stamp);
  write_moment(trip.arrival, trip.arrival_stamp);
  write_integer(standard_output, trip.duration_hours);
  write_line_end(standard_output);
  check_io();
}

void print_all_trips() {
  for (std::int32_t position = 1; position <= trip_count; ++position) {
    print_trip(trip_at(position));
  }
}

// The exchange sort swaps two records only for a strictly greater key, so
// the order it leaves is the stable order of the keys, which
// std::stable_sort gives too.
void sort_trips(Place Trip::*key) {
  std::stable_sort(
      trips.begin(), trips.begin() + trip_count,
      [key](const Trip& a, const Trip& b) { return a.*key < b.*key; });
}

void report_by_arrival_place() {
  sort_trips(&Trip::arrival_place);
  print_all_trips();
}

void report_long_trips() {
  sort_trips(&Trip::departure_stamp);
  for (std::int32_t position = 1; position <= trip_count; ++position) {
    const Trip& trip = trip_at(position);
    if (trip.duration_hours > long_trip_hours) print_trip(trip);
  }
}

void report_by_departure_place() {
  sort_trips(&Trip::departure_place);
  print_all_trips();
  for (std::int32_t position = 1; position <= trip_count; ++position) {
    count_departure_place(trip_at(position));
  }
  print_place_counts();
}

// The count table has as many entries as the trip table, and each trip adds
// at most one, so a new entry always has room.
void count_departure_place(const Trip& trip) {
  for (std::int32_t position = 1; position <= place_counts_used; ++position) {
    PlaceCount& entry = place_counts[position - 1];
    if (entry.place == trip.departure_place) {
      ++entry.count;
      return;
    }
  }
  PlaceCount& entry = place_counts[place_counts_used];
  assign_text(entry.place, text_of(trip.departure_place));
  entry.count = 1;
  ++place_counts_used;
}

void print_place_counts() {
  for (std::int32_t position = 1; position <= place_counts_used; ++position) {
    const PlaceCount& entry = place_counts[position - 1];
    write_text(standard_output, text_of(entry.place));
    write_char(standard_output, ' ');
    write_integer(standard_output, entry.count);
    write_line_end(standard_output);
    check_io();
  }
}
