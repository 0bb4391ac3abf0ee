// Instructions per item of each side of every conversion case, counted by
// the processor itself: with its trap flag set, every instruction raises a
// single-step trap, and a handler counts them. This is how the Windows build
// counts under Wine, where neither callgrind nor perf reaches; the Linux
// build counts the same way, and bench/run-all sets callgrind's counts of
// the same runs beside it.
//
//   conversions_count [ITEMS]            (256 when none is given): every case
//   conversions_count CASE SIDE [ITEMS]  one side (ours or theirs) once, for
//                                        callgrind
//
// Each side runs over the first ITEMS items of the inputs; the count of an
// empty run is taken off, so what remains is the side's own loop and calls.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "conversion_cases.h"
#include "platform.h"
#include "program_frame.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <ucontext.h>

#include <csignal>
#endif

using namespace runtime;

namespace {

constexpr std::size_t default_items = 256;
constexpr unsigned trap_flag = 0x100;

volatile std::uint64_t steps = 0;

#if defined(_WIN32)
LONG WINAPI count_step(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  steps = steps + 1;
  exception->ContextRecord->EFlags |= trap_flag;
  return EXCEPTION_CONTINUE_EXECUTION;
}

void install_step_counter() {
  AddVectoredExceptionHandler(1, count_step);
}
#else
void count_step(int, siginfo_t*, void* context) {
  steps = steps + 1;
  static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] |= trap_flag;
}

void install_step_counter() {
  struct sigaction action {};
  action.sa_sigaction = count_step;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGTRAP, &action, nullptr);
}
#endif

// The trap flag through the flags on the stack; the instructions of these
// two and of the call between them are the empty run's count.
[[gnu::noinline]] void start_stepping() {
#if defined(__x86_64__)
  asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq" ::: "memory", "cc");
#else
  asm volatile("pushfl\n\torl $0x100, (%%esp)\n\tpopfl" ::: "memory", "cc");
#endif
}

[[gnu::noinline]] void stop_stepping() {
#if defined(__x86_64__)
  asm volatile("pushfq\n\tandq $-257, (%%rsp)\n\tpopfq" ::: "memory", "cc");
#else
  asm volatile("pushfl\n\tandl $-257, (%%esp)\n\tpopfl" ::: "memory", "cc");
#endif
}

std::uint64_t empty_run(const ConversionInputs&) {
  return 0;
}

std::uint64_t counted_steps(ConversionRun run, const ConversionInputs& inputs,
                            std::uint64_t& checksum) {
  steps = 0;
  start_stepping();
  checksum += run(inputs);
  stop_stepping();
  return steps;
}

// The inputs cut to their first items: whole blocks of integer tokens.
ConversionInputs first_items(ConversionInputs inputs, std::size_t items) {
  const auto cut = [items](auto& values) {
    values.resize(std::min(values.size(), items));
  };
  cut(inputs.real_tokens);
  cut(inputs.real_values);
  cut(inputs.library_values);
  cut(inputs.integer_values);
  std::size_t tokens = 0;
  std::size_t blocks = 0;
  while (blocks < inputs.integer_blocks.size() && tokens < items) {
    tokens +=
        static_cast<std::size_t>(inputs.integer_blocks[blocks++].token_count);
  }
  inputs.integer_blocks.resize(blocks);
  return inputs;
}

std::size_t integer_tokens(const ConversionInputs& inputs) {
  std::size_t tokens = 0;
  for (const auto& block : inputs.integer_blocks) {
    tokens += static_cast<std::size_t>(block.token_count);
  }
  return tokens;
}

// How many items a case's run goes over.
std::size_t items_of(const ConversionCase& c, const ConversionInputs& inputs) {
  if (c.name == "read_integer") return integer_tokens(inputs);
  if (c.name == "parse_real") return inputs.real_tokens.size();
  if (c.name == "real_text") return inputs.real_values.size();
  return inputs.integer_values.size();
}

std::size_t items_argument(int argc, char** argv, int at) {
  if (argc <= at) return default_items;
  return std::max<std::size_t>(1, std::strtoul(argv[at], nullptr, 10));
}

int count_every_case(std::size_t items) {
  const ConversionInputs inputs = first_items(make_conversion_inputs(), items);
  install_step_counter();
  std::uint64_t checksum = 0;
  const auto empty = counted_steps(empty_run, inputs, checksum);
  std::printf("\n%-13s %-20s %10s %10s %7s\n", "ours", "against", "ours ins",
              "their ins", "ratio");
  for (const auto& c : conversion_cases) {
    const auto per_item = [&](ConversionRun run) {
      const auto counted = counted_steps(run, inputs, checksum) - empty;
      return static_cast<double>(counted) /
             static_cast<double>(items_of(c, inputs));
    };
    const double ours = per_item(c.ours);
    const double theirs = per_item(c.reference);
    const double ratio = theirs / ours;
    std::printf("%-13.*s %-20.*s %10.1f %10.1f %6.2fx\n",
                static_cast<int>(c.name.size()), c.name.data(),
                static_cast<int>(c.reference_name.size()),
                c.reference_name.data(), ours, theirs, ratio);
  }
  std::printf("instructions per item over the first %zu items\n",
              items_of(conversion_cases[1], inputs));
  return checksum == 0 ? 1 : 0;
}

// One side of one case over the items, for a counter outside the process.
int run_one_side(std::string_view name, std::string_view side,
                 std::size_t items) {
  const ConversionInputs inputs = first_items(make_conversion_inputs(), items);
  for (const auto& c : conversion_cases) {
    if (c.name != name) continue;
    const auto run = side == "ours" ? c.ours : c.reference;
    std::printf("%zu items, checksum %llu\n", items_of(c, inputs),
                static_cast<unsigned long long>(run(inputs)));
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform_load_floating_point_setting(floating_point_control_word);
  if (argc > 2)
    return run_one_side(argv[1], argv[2], items_argument(argc, argv, 3));
  return count_every_case(items_argument(argc, argv, 1));
}
