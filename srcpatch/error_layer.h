// The error layer of srcpatch: every failure becomes an error object that
// nothing catches until the outermost level, where report_unhandled_error
// shows it in the failure report box and ends the run with exit code 1.
//
// A failed check_io reaches runtime_error_hook through the run-time error
// routine and is raised as an EInOutError; memory that runs out is raised as
// the one EOutOfMemory made at start-up; a processor fault is reported as an
// EProcessorFault straight from the fault handler.
//
// A report on a stream (Linux's) has room for a line that the box has not:
// the step that srcpatch was at and the file it acted on, which the
// converter marks before each file operation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "program_frame.h"
#include "text_channel.h"

namespace srcpatch {

struct Exception {
  explicit Exception(std::string message) : message(std::move(message)) {}
  virtual ~Exception() = default;
  // The name the report shows.
  virtual std::string_view class_name() const { return "Exception"; }

  std::string message;
};

// A failed check_io.
struct EInOutError : Exception {
  EInOutError(std::string message, std::int32_t error_code)
      : Exception(std::move(message)), error_code(error_code) {}
  std::string_view class_name() const override { return "EInOutError"; }

  std::int32_t error_code;  // the pending I/O code that failed the check
};

struct EHeapException : Exception {
  using Exception::Exception;
  std::string_view class_name() const override { return "EHeapException"; }
};

struct EOutOfMemory : EHeapException {
  EOutOfMemory() : EHeapException("Out of memory") {}
  std::string_view class_name() const override { return "EOutOfMemory"; }
};

// A processor fault: an access violation, a stack overflow and the like.
struct EProcessorFault : Exception {
  using Exception::Exception;
  std::string_view class_name() const override { return "EProcessorFault"; }
};

// What is thrown: the error object and the location it was raised at. The
// object is shared, not copied, so the one EOutOfMemory is raised again and
// again as itself, and handling it never frees it.
struct RaisedError {
  std::shared_ptr<const Exception> error;
  runtime::CodeAddress location;
};

// The file operations of a run, in the order they come; flush_folder is
// the last.
enum class Step {
  guard_streams,
  list_folder,
  open_source,
  create_scratch,
  give_access,
  read_source,
  write_scratch,
  copy_rest,
  close_source,
  flush_scratch,
  close_scratch,
  delete_source,
  rename_scratch,
  flush_folder,
};

// The step the run is at, and the project file being converted. The name is
// a copy: the folder entry it comes from is gone once an error has left the
// conversion.
struct CurrentStep {
  Step step = Step::guard_streams;
  std::string source;
};
extern CurrentStep current_step;

inline void begin_step(Step step) {
  current_step.step = step;
}

// The first step of a project file's conversion.
inline void begin_step(Step step, std::string_view source) {
  current_step.source = source;
  current_step.step = step;
}

// The current step, with its file, and the error's message as the report's
// text gives it: "deleting 'a.dpr': File access denied.". A name is quoted
// as runtime::quoted_text writes it.
std::string report_subject(const Exception& error);

// Made by start_error_layer, freed by the end sequence.
extern std::shared_ptr<const EOutOfMemory> out_of_memory;

struct IoErrorMessage {
  std::int32_t code;
  std::string_view message;
};

// Looked up from the top; any other code is "I/O error" and the code.
inline constexpr std::array<IoErrorMessage, 7> io_error_messages = {{
    {runtime::io_code::file_not_found, "File not found"},
    {runtime::io_code::path_not_found, "Invalid filename"},
    {runtime::io_code::too_many_open_files, "Too many open files"},
    {runtime::io_code::access_denied, "File access denied"},
    {runtime::io_code::read_beyond_end, "Read beyond end of file"},
    {runtime::io_code::disk_write_error, "Disk full"},
    {runtime::io_code::invalid_number, "Invalid numeric input"},
}};

std::string io_error_message(std::int32_t code);

// Takes the pending I/O code and raises its EInOutError at the location.
[[noreturn]] void raise_io_error(runtime::CodeAddress location);

// Installed as the run-time error routine's hook: kind 0 (a failed check_io)
// and kind 1 (memory exhausted) are raised and never return; any other kind
// returns, and the routine goes on with its own message.
void runtime_error_hook(std::int32_t kind, runtime::CodeAddress location);

// "Exception CLASS in module MODULE at LOCATION.", CR LF, the message with a
// full stop unless it is empty or has one, CR LF; at most 1023 characters.
std::string report_text(const Exception& error, runtime::CodeAddress location);

// The last-resort handler: shows the report box, with the report's subject
// for a report that has room for it, then ends the program with exit code 1
// through the end sequence.
[[noreturn]] void report_unhandled_error(const Exception& error,
                                         runtime::CodeAddress location);

// Installed as the program frame's fault hook. It runs inside the platform's
// fault handler, so it reports the fault directly instead of throwing.
[[noreturn]] void report_fault(runtime::Fault fault,
                               runtime::CodeAddress location);

// Part of srcpatch's start sequence, after program_start: installs the hook,
// the fault hook and the EOutOfMemory object, and registers their removal.
void start_error_layer();

}  // namespace srcpatch
