// tripbook's reports of a table of 1000 trips, with control-C pressed while
// the table is being sorted: the sorts go on to their end, and the run ends
// at the first write after them with the run-time error 217.
//
//   interrupted_sorts whole     the reports as tripbook writes them
//   interrupted_sorts pressed   control-C pressed in the middle of the sorts
//
// The table is made here, so that the output holds the reports alone.
#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "press_control_c.h"
#include "program_frame.h"
#include "text_channel.h"
#include "tripbook.h"

using namespace runtime;

namespace {

bool pressed_mode = false;

// Places and moments that no sort finds in order already.
void fill_table() {
  trip_count = largest_trip_count;
  std::uint32_t state = 12345;
  for (std::int32_t position = 1; position <= trip_count; ++position) {
    Trip& trip = trip_at(position);
    state = state * 1103515245 + 12345;
    assign_text(trip.departure_place, "place " + std::to_string(state % 397));
    assign_text(trip.arrival_place, "town " + std::to_string(state % 389));
    trip.distance_km = state % 1000;
    trip.price = state % 300;
    trip.departure = {static_cast<std::int32_t>(state % 28 + 1),
                      static_cast<std::int32_t>(state % 12 + 1), 2024,
                      static_cast<std::int32_t>(state % 24)};
    trip.arrival = {static_cast<std::int32_t>((state >> 8) % 28 + 1),
                    trip.departure.month, 2024,
                    static_cast<std::int32_t>((state >> 8) % 24)};
    trip.duration_hours = duration_between(trip.departure, trip.arrival);
    trip.departure_stamp = make_stamp(trip.departure);
    trip.arrival_stamp = make_stamp(trip.arrival);
  }
}

void sort_all() {
  sort_trips(&Trip::arrival_place);
  sort_trips(&Trip::departure_stamp);
  sort_trips(&Trip::departure_place);
}

// Sorts again and again until the press has been made, from the moment the
// presser starts: the request comes in the middle of a sort. The table is
// then as it was, for the reports to sort as tripbook does.
std::array<Trip, trip_table_size> table_made;

void sort_through_the_press() {
  table_made = trips;
  std::atomic<bool> pressed = false;
  std::thread presser([&pressed] {
    press_control_c();
    pressed = true;
  });
  while (!pressed) sort_all();
  sort_all();
  presser.join();
  trips = table_made;
}

void reports() {
  fill_table();
  if (pressed_mode) sort_through_the_press();
  print_reports();
  closing_pause();
}

}  // namespace

int main(int argc, char** argv) {
  pressed_mode = argc > 1 && std::string_view(argv[1]) == "pressed";
  run_program(ProgramKind::console, reports);
}
