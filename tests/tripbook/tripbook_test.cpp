#include "tripbook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

using namespace runtime;

namespace {

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

struct DurationCase {
  TripMoment departure;
  TripMoment arrival;
  std::int32_t hours;
};

// Moments are {day, month, year, hour}.
constexpr DurationCase duration_cases[] = {
    // the same month
    {{5, 3, 2024, 7}, {5, 3, 2024, 14}, 7},
    {{10, 5, 2024, 9}, {10, 5, 2024, 6}, -3},
    // into the next month on a smaller day number
    {{30, 1, 2024, 22}, {2, 2, 2024, 6}, 56},
    {{31, 12, 2023, 22}, {1, 1, 2024, 2}, 4},
    {{30, 4, 2024, 0}, {1, 5, 2024, 0}, 24},
    {{30, 9, 2024, 0}, {1, 10, 2024, 0}, 24},
    {{31, 8, 2024, 0}, {1, 9, 2024, 0}, 24},
    // February by the departure year
    {{28, 2, 2023, 10}, {1, 3, 2023, 10}, 24},
    {{28, 2, 2024, 10}, {1, 3, 2024, 10}, 48},
    {{28, 2, 1900, 10}, {1, 3, 1900, 10}, 24},
    {{28, 2, 2000, 10}, {1, 3, 2000, 10}, 48},
    {{28, 2, -4, 10}, {1, 3, -4, 10}, 48},
    {{28, 2, -100, 10}, {1, 3, -100, 10}, 24},
    {{28, 2, -400, 10}, {1, 3, -400, 10}, 48},
    // the arrival month and year are never consulted
    {{1, 1, 2024, 8}, {5, 3, 2024, 8}, 96},
    {{28, 2, 2023, 10}, {1, 3, 2024, 10}, 24},
    // a month number that names no month adds nothing
    {{20, 13, 2024, 0}, {10, 1, 2025, 0}, -240},
    {{20, 0, 2024, 0}, {10, 1, 2024, 0}, -240},
    {{20, -1, 2024, 0}, {10, 1, 2024, 0}, -240},
    // the month length is added at most once
    {{31, 1, 2024, 0}, {1, 1, 2024, 0}, 24},
    {{1, 2, 2024, 0}, {-100, 2, 2024, 0}, -1728},
    // 32-bit wrap-around: the day difference, the hours and the sum
    {{int_min, 5, 2024, 0}, {0, 5, 2024, 0}, 744},
    {{-1, 13, 2024, 0}, {int_max, 1, 2024, 0}, 0},
    {{0, 5, 2024, 0}, {100000000, 5, 2024, 0}, -1894967296},
    {{1, 5, 2024, int_min}, {1, 5, 2024, int_max}, -1},
    {{1, 5, 2024, 1}, {1, 5, 2024, int_min}, int_max},
};

TEST(DurationRule, MatchesTheTable) {
  for (const auto& row : duration_cases) {
    EXPECT_EQ(duration_between(row.departure, row.arrival), row.hours)
        << "departure " << row.departure.day << '.' << row.departure.month
        << '.' << row.departure.year << " hour " << row.departure.hour
        << ", arrival " << row.arrival.day << '.' << row.arrival.month << '.'
        << row.arrival.year << " hour " << row.arrival.hour;
  }
}

struct StampCase {
  TripMoment moment;
  std::string_view stamp;
};

constexpr StampCase stamp_cases[] = {
    {{5, 3, 2024, 7}, "2024 3 5   7"},
    {{25, 12, 2023, 18}, "20231225  18"},
    {{1, 1, 0, 0}, "   0 1 1   0"},
    // a negative field keeps its minus sign
    {{5, 3, 2024, -3}, "2024 3 5  -3"},
    {{-1, -1, -5, 0}, "  -5-1-1   0"},
    // a wider field takes what it needs, cut to 5 characters
    {{5, 3, 123456, 7}, "12345 3 5   7"},
    {{5, 3, 10000, 7}, "10000 3 5   7"},
    {{100, 100, 2024, 100000}, "202410010010000"},
    {{int_min, int_min, int_min, int_min}, "-2147-2147-2147-2147"},
};

TEST(MakeStamp, MatchesTheTable) {
  for (const auto& row : stamp_cases) {
    EXPECT_EQ(text_of(make_stamp(row.moment)), row.stamp);
  }
}

// A key's text stops at its length, and a NUL byte after it is a character
// of its own; keys that begin alike are ordered by the first byte where they
// differ, however far in.
TEST(SortTrips, TheSmallerKeyComesFirstWhereverTheKeysDiffer) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view larger;
    std::string_view smaller;
  } cases[] = {
      {"\0"sv, ""sv},
      {"abcdefgh\0"sv, "abcdefgh"sv},
      {"abcdefghijklmnop\0"sv, "abcdefghijklmnop"sv},
      {"abcdefghijklmnopz"sv, "abcdefghijklmnopa"sv},
      {"abcdefghijklmnopqrstuvwy"sv, "abcdefghijklmnopqrstuvwx"sv},
  };
  for (const auto& row : cases) {
    trip_count = 2;
    trips[0].arrival_place = short_string<place_length>(row.larger);
    trips[1].arrival_place = short_string<place_length>(row.smaller);
    sort_trips(&Trip::arrival_place);
    EXPECT_EQ(text_of(trips[0].arrival_place), row.smaller)
        << row.smaller.size();
    EXPECT_EQ(text_of(trips[1].arrival_place), row.larger) << row.larger.size();
  }
  trip_count = 0;
}

}  // namespace
