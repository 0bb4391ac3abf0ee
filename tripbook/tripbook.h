// tripbook: the trip register. Reads a batch of trips, derives each trip's
// duration and time stamps, and prints three sorted reports and a count of
// trips per place of departure.
#pragma once

#include <array>
#include <cstdint>

#include "short_string.h"

// A place as typed: its first 45 characters are kept.
inline constexpr int place_length = 45;
// A time stamp: year, month, day and hour, each cut to 5 characters.
inline constexpr int stamp_length = 45;
// A place of departure as the count keeps it.
inline constexpr int counted_place_length = 80;

using Place = runtime::ShortString<place_length>;
using Stamp = runtime::ShortString<stamp_length>;

struct TripMoment {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  std::int32_t hour = 0;
};

struct Trip {
  Place departure_place;
  Place arrival_place;
  double distance_km = 0;
  double price = 0;
  TripMoment departure;
  TripMoment arrival;
  // Derived at the end of the trip's entry; they travel with the record.
  Stamp departure_stamp;
  Stamp arrival_stamp;
  std::int32_t duration_hours = 0;
};

struct PlaceCount {
  runtime::ShortString<counted_place_length> place;
  std::int32_t count = 0;
};

// The count prompt accepts 1 to largest_trip_count; both tables hold that
// many entries, so every accepted count is stored whole.
inline constexpr std::int32_t largest_trip_count = 1000;
inline constexpr std::int32_t trip_table_size = largest_trip_count;

// Positions 1 to trip_count are in use.
extern std::array<Trip, trip_table_size> trips;
extern std::int32_t trip_count;

// Positions 1 to place_counts_used are in use, in order of first appearance.
extern std::array<PlaceCount, trip_table_size> place_counts;
extern std::int32_t place_counts_used;

// The trip at a table position counted from 1.
Trip& trip_at(std::int32_t position);

// The main flow: count prompt, entry, the three reports, closing pause.
void run_tripbook();

void enter_all_trips();
void enter_trip(Trip& trip);

// 29 for February of a leap year; 0 for a number that names no month.
std::int32_t month_length(std::int32_t month, std::int32_t year);

// Whole days from the day numbers alone plus the hour difference, in 32-bit
// arithmetic that wraps around.
std::int32_t duration_between(const TripMoment& departure,
                              const TripMoment& arrival);

// Year, month, day and hour, each right-aligned in its minimum width and cut
// to 5 characters, so that stamps compare as text in time order.
Stamp make_stamp(const TripMoment& moment);

void print_trip(const Trip& trip);
void print_all_trips();

// Ascending and stable: only a strictly greater key exchanges two records.
// The places and the stamps have one length, so one key type serves both.
void sort_trips(Place Trip::*key);

// The three reports of the table, each after a separator line.
void print_reports();
void report_by_arrival_place();
void report_long_trips();
void report_by_departure_place();

void count_departure_place(const Trip& trip);
void print_place_counts();
