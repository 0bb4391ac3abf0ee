#include "command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace runtime {

namespace {

constexpr int refused_exit_code = 2;
constexpr int unwritten_answer_exit_code = 1;

std::string help_text(const ProgramCard& card);
std::string version_text(const ProgramCard& card);

struct Option {
  char short_name;
  const char* long_name;  // as getopt_long takes it
  std::string_view meaning;
  std::string (*answer)(const ProgramCard& card);  // on standard output
};

constexpr std::array<Option, 2> options = {{
    {'h', "help", "display this help and exit", help_text},
    {'V', "version", "output version information and exit", version_text},
}};

// A shortened long option is ambiguous only when two names begin alike; with
// no such pair, every refusal is one of the kinds below.
constexpr bool first_letters_differ() {
  for (std::size_t i = 0; i < options.size(); ++i) {
    for (std::size_t j = i + 1; j < options.size(); ++j) {
      if (options[i].long_name[0] == options[j].long_name[0]) return false;
    }
  }
  return true;
}
static_assert(first_letters_differ());

struct ExitStatus {
  std::optional<int> code;  // none: any other, a run-time error's number
  std::string_view meaning;
};

constexpr ExitStatus refused_status = {
    refused_exit_code, "an argument that is not one of the options above"};

constexpr std::array<ExitStatus, 3> console_statuses = {{
    {0, "a normal end"},
    {std::nullopt, "run-time error N, its message on standard output"},
    refused_status,
}};

constexpr std::array<ExitStatus, 3> windowless_statuses = {{
    {0, "a normal end"},
    {failure_report_exit_code, "a failure, reported on standard error"},
    refused_status,
}};

std::string options_text() {
  std::size_t width = 0;
  for (const auto& option : options) {
    width = std::max(width, std::string_view(option.long_name).size());
  }
  std::string text;
  for (const auto& option : options) {
    const std::string_view name = option.long_name;
    text += "  -" + std::string(1, option.short_name) + ", --" +
            std::string(name) + std::string(width - name.size() + 2, ' ') +
            std::string(option.meaning) + "\n";
  }
  return text;
}

std::string exit_statuses_text(ProgramKind kind) {
  std::string text = "Exit status:\n";
  for (const auto& status :
       kind == ProgramKind::console ? console_statuses : windowless_statuses) {
    text += "  " + (status.code ? std::to_string(*status.code) : "N") + "  " +
            std::string(status.meaning) + "\n";
  }
  return text;
}

std::string help_text(const ProgramCard& card) {
  const std::string name(card.name);
  std::string summary(card.summary);
  if (!summary.empty()) {
    summary.front() = static_cast<char>(
        std::toupper(static_cast<unsigned char>(summary.front())));
  }
  return "Usage: " + name + " [OPTION]\n" + summary + ".\n\n" + options_text() +
         "\n" + exit_statuses_text(card.kind) + "\nFull documentation: man " +
         name + "\nReport bugs to: " + std::string(card.report_address) + "\n";
}

// The form the GNU coding standards give, with their words for a licence
// that is free and not copyleft.
std::string version_text(const ProgramCard& card) {
  return std::string(card.name) + " (" + std::string(card.package) + ") " +
         std::string(card.version) + "\nCopyright (C) " +
         std::string(card.copyright) + "\nLicense " +
         std::string(card.licence) +
         ": see copyright in the package's documentation folder.\n"
         "This is free software: you are free to change and redistribute "
         "it.\nThere is NO WARRANTY, to the extent permitted by law.\n";
}

[[noreturn]] void answer(std::FILE* stream, const std::string& text,
                         int exit_code) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
      std::fflush(stream) == 0;
  std::exit(written || exit_code != 0 ? exit_code : unwritten_answer_exit_code);
}

[[noreturn]] void refuse(const ProgramCard& card, const std::string& what) {
  const std::string name(card.name);
  answer(stderr,
         name + ": " + what + "\nTry '" + name +
             " --help' for more information.\n",
         refused_exit_code);
}

// What getopt_long found wrong, as it tells it: a long name it does not know
// (0), a long option given a value (that option's short name), or a short
// option it does not know (that letter).
std::string refusal(int option_found, const char* argument) {
  for (const auto& option : options) {
    if (option.short_name == option_found) {
      return "option '--" + std::string(option.long_name) +
             "' doesn't allow an argument";
    }
  }
  if (option_found == 0) return "unrecognized option " + quoted_text(argument);
  return "invalid option -- " +
         quoted_text(std::string(1, static_cast<char>(option_found)));
}

}  // namespace

void answer_command_line(const ProgramCard& card,
                         std::span<char* const> arguments) {
  if (arguments.size() < 2) return;
  std::array<struct option, options.size() + 1> long_options{};
  // The leading "-" has each operand handed over where it stands, instead of
  // the arguments being reordered or, when POSIXLY_CORRECT is set, read no
  // further: a command line means the same in every environment.
  std::string short_options = "-";
  for (std::size_t i = 0; i < options.size(); ++i) {
    long_options[i] = {options[i].long_name, no_argument, nullptr,
                       options[i].short_name};
    short_options += options[i].short_name;
  }
  // Its own messages would name the program by the path it was started as,
  // in the C library's words.
  opterr = 0;
  const int count = static_cast<int>(arguments.size());
  // As in GNU tools, the options decide first: an operand is refused only
  // when none answered or was refused.
  std::optional<std::string> first_operand;
  for (int found = 0;
       (found = getopt_long(count, arguments.data(), short_options.c_str(),
                            long_options.data(), nullptr)) != -1;) {
    if (found == 1) {
      if (!first_operand) first_operand = optarg;
      continue;
    }
    for (const auto& option : options) {
      if (option.short_name == found) answer(stdout, option.answer(card), 0);
    }
    refuse(card, refusal(optopt, arguments[optind - 1]));
  }
  if (!first_operand && optind < count) first_operand = arguments[optind];
  if (first_operand) {
    refuse(card, "extra operand " + quoted_text(*first_operand));
  }
}

}  // namespace runtime
