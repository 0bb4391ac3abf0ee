// nameedit: cuts the tail off the surname of a fixed name and appends another.
#include "exercises.h"
#include "long_string.h"
#include "program_frame.h"

using namespace runtime;

namespace {

constexpr std::string_view fixed_name = "Pelisa Dorotarbeka";
constexpr std::int32_t cut_position = 12;
constexpr std::int32_t cut_count = 7;
constexpr std::string_view inserted_tail = "lumistana";

}  // namespace

void run_nameedit() {
  std::string edited_name(fixed_name);
  remove_characters(edited_name, cut_position, cut_count);
  write_line(edited_name);

  insert_text(edited_name, inserted_tail, cut_position);
  write_line(edited_name);

  closing_pause();
}
