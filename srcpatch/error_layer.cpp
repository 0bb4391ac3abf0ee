/*
 * Turns run-time errors and processor faults into error objects and words the report that ends the
 * run. start_error_layer installs two hooks: runtime_error_hook throws a RaisedError that unwinds
 * to the outer level, while report_fault goes straight to report_unhandled_error. Both routes
 * build the box text from the error and the location, and a separate subject line from the shared
 * current_step. That state must therefore still name the failing operation when the report is
 * made.
 */
#include "error_layer.h"

#include "converter.h"
#include "program_frame.h"
#include "text_channel.h"

using namespace runtime;

namespace srcpatch {

std::shared_ptr<const EOutOfMemory> out_of_memory;
CurrentStep current_step;

namespace {

constexpr std::size_t report_text_limit = 1023;
constexpr std::string_view report_caption = "Application Error";

struct FaultMessage {
  Fault fault;
  std::string_view message;
};

// The last row doubles as the answer for a fault that has no row, so Fault::other must stay at the
// end.
constexpr std::array<FaultMessage, 15> fault_messages = {{
    {Fault::access_violation, "Access violation"},
    {Fault::array_bounds_exceeded, "Array bounds exceeded"},
    {Fault::float_denormal_operand, "Floating-point denormal operand"},
    {Fault::float_divide_by_zero, "Floating-point division by zero"},
    {Fault::float_inexact_result, "Floating-point inexact result"},
    {Fault::float_invalid_operation, "Floating-point invalid operation"},
    {Fault::float_overflow, "Floating-point overflow"},
    {Fault::float_stack_check, "Floating-point stack check"},
    {Fault::float_underflow, "Floating-point underflow"},
    {Fault::integer_divide_by_zero, "Integer division by zero"},
    {Fault::integer_overflow, "Integer overflow"},
    {Fault::privileged_instruction, "Privileged instruction"},
    {Fault::stack_overflow, "Stack overflow"},
    {Fault::control_c_exit, "Control-C exit"},
    {Fault::other, "Processor fault"},
}};

// What each step does, one row for each in the order of the steps,
// "{source}" standing for the project file and "{scratch}" for the scratch
// file.
struct StepWords {
  Step step;
  std::string_view words;
};

constexpr std::array<StepWords, 14> step_words = {{
    {Step::guard_streams, "guarding the standard streams"},
    {Step::list_folder, "listing the current folder"},
    {Step::open_source, "opening {source}"},
    {Step::create_scratch, "creating {scratch}"},
    {Step::give_access, "giving {scratch} the access of {source}"},
    {Step::read_source, "reading {source}"},
    {Step::write_scratch, "writing {scratch}"},
    {Step::copy_rest, "copying the rest of {source} into {scratch}"},
    {Step::close_source, "closing {source}"},
    {Step::flush_scratch, "writing {scratch} to the disk"},
    {Step::close_scratch, "closing {scratch}"},
    {Step::delete_source, "deleting {source}"},
    {Step::rename_scratch, "renaming {scratch} to {source}"},
    {Step::flush_folder, "writing the folder's entry of {source} to the disk"},
}};

// step_text indexes the table by the step's value, so a missing or misplaced row would name the
// wrong operation. The check on the last row catches a table that stops short of flush_folder.
constexpr bool a_row_for_each_step_in_order() {
  for (std::size_t i = 0; i < step_words.size(); ++i) {
    if (step_words[i].step != static_cast<Step>(i)) return false;
  }
  return step_words.back().step == Step::flush_folder;
}
static_assert(a_row_for_each_step_in_order());

// The search resumes behind the inserted text, so a replacement that itself holds the mark cannot
// make the loop run forever.
void replace_all(std::string& text, std::string_view mark,
                 const std::string& by) {
  for (auto at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
}

// For delete_source, value 11, row 11 gives "deleting {source}", which becomes "deleting 'a.dpr'"
// when the source is a.dpr.
std::string step_text(const CurrentStep& current) {
  std::string text(step_words[static_cast<std::size_t>(current.step)].words);
  replace_all(text, "{source}", quoted_text(current.source));
  replace_all(text, "{scratch}", quoted_text(scratch_file_name));
  return text;
}

std::string_view fault_message(Fault fault) {
  for (const auto& row : fault_messages) {
    if (row.fault == fault) return row.message;
  }
  return fault_messages.back().message;
}

// The program file's name: what follows the last folder separator, either
// kind, since a name on the system's own platform holds neither.
std::string module_name() {
  const std::string path = program_path();
  // Without a separator, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
  // the name.
  return path.substr(path.find_last_of("\\/") + 1);
}

std::string_view message_end(const std::string& message) {
  return message.empty() || message.back() == '.' ? "" : ".";
}

// The hooks go before the object, so the run-time error hook is no longer installed when
// out_of_memory becomes empty.
void remove_error_layer() {
  runtime::runtime_error_hook = nullptr;
  runtime::fault_hook = nullptr;
  out_of_memory.reset();
}

}  // namespace

std::string io_error_message(std::int32_t code) {
  for (const auto& row : io_error_messages) {
    if (row.code == code) return std::string(row.message);
  }
  return "I/O error " + std::to_string(code);
}

void raise_io_error(CodeAddress location) {
  // Taken once and kept, since both the message and the error object need the code.
  const auto code = take_io_code();
  throw RaisedError{std::make_shared<EInOutError>(io_error_message(code), code),
                    location};
}

void runtime_error_hook(std::int32_t kind, CodeAddress location) {
  if (kind == error_kind::failed_check) raise_io_error(location);
  if (kind == error_kind::memory_exhausted) {
    // Throws a share of the existing object, so no new error object has to be built when memory
    // has run out.
    throw RaisedError{out_of_memory, location};
  }
}

std::string report_text(const Exception& error, CodeAddress location) {
  std::string text = "Exception ";
  text += error.class_name();
  text += " in module " + module_name();
  const auto digits = location_digits(location);
  text += " at ";
  text.append(digits.begin(), digits.end());
  text += ".";
  text += line_end;
  text += error.message;
  text += message_end(error.message);
  text += line_end;
  // The limit counts the line ends too and cuts from the back: with a message of 2000 characters,
  // the closing full stop and line end are lost.
  if (text.size() > report_text_limit) text.resize(report_text_limit);
  return text;
}

std::string report_subject(const Exception& error) {
  return step_text(current_step) + ": " + error.message +
         std::string(message_end(error.message));
}

void report_unhandled_error(const Exception& error, CodeAddress location) {
  // Both texts are complete before the box is shown and before end_program starts the clean-up
  // that drops out_of_memory.
  show_message_box(report_text(error, location), report_caption,
                   report_subject(error));
  end_program(failure_report_exit_code);
}

void report_fault(Fault fault, CodeAddress location) {
  report_unhandled_error(EProcessorFault(std::string(fault_message(fault))),
                         location);
}

void start_error_layer() {
  // Made before the hook that throws it is installed.
  out_of_memory = std::make_shared<const EOutOfMemory>();
  runtime::runtime_error_hook = runtime_error_hook;
  runtime::fault_hook = report_fault;
  register_clean_up(remove_error_layer);
}

}  // namespace srcpatch
