#include "fault_sweep.h"

#include <gtest/gtest.h>

#include <regex>

#include "program_flow.h"
#include "text_channel.h"

using namespace runtime;

std::int32_t run_flow(void (*flow)(), ProgramKind kind) {
  const std::int32_t code = run_program_flow(kind, flow);
  if (code == no_exit_code) {
    ADD_FAILURE() << "the program did not end through the end sequence";
  }
  return code;
}

bool can_fail(PlatformCall call) {
  switch (call) {
    case PlatformCall::find_close:
    case PlatformCall::message_box:
    case PlatformCall::program_path:
    case PlatformCall::load_address:
    case PlatformCall::exit:
    case PlatformCall::install_fault_handler:
    case PlatformCall::watch_interrupts:
    case PlatformCall::take_interrupt:
    case PlatformCall::load_floating_point_setting: return false;
    default: return true;
  }
}

CallRecord failable_call(std::uint32_t number) {
  std::uint32_t seen = 0;
  for (const auto& record : platform_double.calls) {
    if (can_fail(record.call) && ++seen == number) return record;
  }
  ADD_FAILURE() << "the run made no failable call " << number;
  return {};
}

std::int32_t stored_code(PlatformCall call, std::int32_t code) {
  return call == PlatformCall::device_kind ? 105 : code;
}

// -------------------------------------------------------------------------
// Console programs

void set_up_console(const Dialogue& dialogue, DeviceKind kind) {
  reset_platform_double();
  platform_double.input = dialogue.input;
  platform_double.input_kind = kind;
  platform_double.output_kind = kind;
  platform_double.input_by_lines = kind == DeviceKind::character;
}

std::optional<ErrorLine> final_error_line(const std::string& output) {
  static const std::regex line("Runtime error ([ 0-9]{3}) at [0-9A-F]{8}\r\n$");
  std::smatch match;
  if (!std::regex_search(output, match, line)) return std::nullopt;
  return ErrorLine{
      std::stoi(match[1].str()),
      output.substr(0, static_cast<std::size_t>(match.position()))};
}

// What a run wrote before its error: the clean run's output up to a block
// that was lost, then, as one piece, some later part of it.
static bool is_clean_output_with_a_gap(const std::string& clean,
                                       const std::string& written) {
  std::size_t same = 0;
  while (same < written.size() && same < clean.size() &&
         written[same] == clean[same]) {
    ++same;
  }
  const std::string rest = written.substr(same);
  // What follows the gap is the rest of the failed statement alone: the run
  // ends at the check after it, so no later line is written.
  const auto line_end = rest.find("\r\n");
  const bool one_statement =
      line_end == std::string::npos || line_end + 2 == rest.size();
  return rest.empty() ||
         (one_statement && clean.find(rest, same) != std::string::npos);
}

void sweep_console(const Dialogue& dialogue, DeviceKind kind) {
  set_up_console(dialogue, kind);
  ASSERT_EQ(run_flow(dialogue.flow), 0);
  const std::string clean = platform_double.output;
  const std::uint32_t calls = platform_double.failable_calls;
  const std::uint32_t last_write = platform_double.output_writes.back();
  ASSERT_GT(calls, 3u);

  for (std::uint32_t n = 1; n <= calls + 1; ++n) {
    for (const std::int32_t code : failure_codes) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails with " +
                   std::to_string(code));
      set_up_console(dialogue, kind);
      fail_call_number(n, code);
      const std::int32_t exit_code = run_flow(dialogue.flow);
      const std::string& output = platform_double.output;
      if (n > calls) {
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(output, clean);
        continue;
      }
      const PlatformCall failed = failable_call(n).call;
      const auto number = stored_code(failed, code) & 0xFF;
      EXPECT_EQ(exit_code, number);
      // Only the clean-up's last block comes after the closing pause: that
      // block is lost, and there is nowhere left to write the error line.
      if (n == calls && failed == PlatformCall::write) {
        EXPECT_EQ(output, clean.substr(0, clean.size() - last_write));
        continue;
      }
      const auto error = final_error_line(output);
      ASSERT_TRUE(error) << output;
      EXPECT_EQ(error->number, number);
      EXPECT_EQ(final_error_line(error->before), std::nullopt);
      EXPECT_TRUE(is_clean_output_with_a_gap(clean, error->before)) << output;
      // On a console everything is handed over by the end of its statement:
      // a failed read ends the run before anything more is written.
      const CallRecord& record = failable_call(n);
      if (kind == DeviceKind::character && failed == PlatformCall::read) {
        EXPECT_EQ(error->before, clean.substr(0, record.output_before));
      }
      // A block shorter than the buffer is the end of its statement there:
      // nothing may follow it.
      if (kind == DeviceKind::character && failed == PlatformCall::write &&
          record.size < channel_buffer_size) {
        EXPECT_EQ(error->before, clean.substr(0, record.output_before));
      }
    }
  }
}

void sweep_console_on_both(const Dialogue& dialogue) {
  for (const auto kind : {DeviceKind::pipe, DeviceKind::character}) {
    SCOPED_TRACE(std::string(dialogue.program) +
                 (kind == DeviceKind::pipe ? " on a pipe" : " on a console"));
    sweep_console(dialogue, kind);
  }
}

void sweep_input_endings(const Dialogue& dialogue,
                         std::int32_t exit_code_without_input) {
  std::size_t cut = 0;
  do {
    SCOPED_TRACE(std::string(dialogue.program) + " after " +
                 std::to_string(cut) + " bytes");
    set_up_console(dialogue, DeviceKind::pipe);
    platform_double.input = dialogue.input.substr(0, cut);
    EXPECT_EQ(run_flow(dialogue.flow), cut == 0 ? exit_code_without_input : 0);
    cut = dialogue.input.find('\n', cut) + 1;
  } while (cut != 0 && cut <= dialogue.input.size());
}
