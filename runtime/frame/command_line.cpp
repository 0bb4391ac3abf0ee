#include "command_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace runtime {

namespace {

constexpr int refused_exit_code = 2;
constexpr int unwritten_answer_exit_code = 1;

std::string usage_line(const ProgramCard& card) {
  return "Usage: " + std::string(card.name) + " [--help | --version]\n";
}

std::string help_text(const ProgramCard& card) {
  std::string summary(card.summary);
  if (!summary.empty()) {
    summary.front() = static_cast<char>(
        std::toupper(static_cast<unsigned char>(summary.front())));
  }
  const std::string_view rule =
      card.other_arguments == OtherArguments::ignored
          ? "Any other argument is ignored.\n"
          : "It takes no other argument; run without one, it does its work.\n";
  return usage_line(card) + summary + ".\n" + std::string(rule) +
         "The manual page tells the rest: man " + std::string(card.name) + "\n";
}

std::string version_text(const ProgramCard& card) {
  return std::string(card.name) + " (" + std::string(card.package) + ") " +
         std::string(card.version) + "\n";
}

[[noreturn]] void answer(std::FILE* stream, const std::string& text,
                         int exit_code) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
      std::fflush(stream) == 0;
  std::exit(written || exit_code != 0 ? exit_code : unwritten_answer_exit_code);
}

}  // namespace

void answer_command_line(const ProgramCard& card,
                         std::span<const char* const> arguments) {
  if (arguments.size() < 2) return;
  const std::string_view first = arguments[1];
  if (first == "--help") answer(stdout, help_text(card), 0);
  if (first == "--version") answer(stdout, version_text(card), 0);
  if (card.other_arguments == OtherArguments::refused) {
    answer(stderr, usage_line(card), refused_exit_code);
  }
}

}  // namespace runtime
