// An in-memory platform: every function of platform.h, working on the state
// below instead of the operating system, so that a test can run a program's
// main flow (or any part of the runtime) inside the test process.
//
// Link platform_double with the runtime's layers in place of runtime_platform.
// Call reset_platform_double() before each run, set up the state, run, then
// look at the state. platform_exit throws PlatformExit, so a run ends where the
// test catches it.
//
// The double behaves like the 32-bit Windows platform the system is made for:
//   - handles: 1 is standard input, 2 standard output, files from 3 up;
//   - a file open for reading may be opened for reading again but not
//     created, deleted or renamed (32, sharing violation); a file open for
//     writing may not be opened, created, deleted or renamed at all (32);
//   - open of a missing file: 2 (3 for a name with a folder part, as the
//     folder is flat); create_new of an existing file: 80; create
//     or delete of a read-only file: 5; rename onto an existing name: 183;
//   - a new file takes the permissions its folder hands down, so copying a
//     file's access changes nothing;
//   - a file's bytes reach the disk only when it is flushed, but every
//     change of a folder (a name created, emptied, deleted or renamed) is on
//     the disk at once: the worst a file system may do to data, so that
//     power_cut() loses all that is not yet flushed;
//   - names are compared exactly; the folder search matches the pattern
//     ('*' and '?') without regard to letter case and lists the folder in its
//     order, where a created or renamed file goes to the end, so that a search
//     still open lists a renamed file again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"

// Thrown by platform_exit.
struct PlatformExit {
  std::int32_t code;
};

// Thrown by the platform call at which the power was cut.
struct PowerCut {};

// Every function of platform.h, one value each.
enum class PlatformCall {
  standard_input,
  standard_output,
  guard_standard_streams,
  device_kind,
  open_for_reading,
  create_for_writing,
  copy_access,
  read,
  write,
  flush_file,
  close,
  delete_file,
  rename,
  flush_folder,
  find_first,
  find_next,
  find_close,
  message_box,
  program_path,
  load_address,
  exit,
  install_fault_handler,
  watch_interrupts,
  take_interrupt,
  raise_fault,
  load_floating_point_setting,
};

// A file of the in-memory current folder.
struct DoubleFile {
  std::string name;
  std::string bytes;
  std::string bytes_on_disk;  // as a power cut leaves them
  std::uint32_t attributes = runtime::file_attribute::archive;
  std::uint64_t serial = 0;  // its place in the order of creation
};

// One call as the double saw it: the name is the file name or pattern the
// call concerned (the old name of a rename), empty when it has none.
struct CallRecord {
  PlatformCall call;
  std::string name;
  runtime::PlatformHandle handle;
  std::size_t output_before;  // the bytes of standard output written so far
  std::uint32_t size;         // of a write, the bytes handed over
};

// Makes matching calls fail with the code. A call matches when it is of the
// kind (any kind when none is given) and concerns the name (any name when
// empty; a rename concerns its old and its new name, a read, write or close
// the name of the file its handle is open on, an access copied the name of
// the file given it). Only calls that can report a failure count: the
// standard streams and their guard, open, create, the access copied, read,
// write, the two flushes, close, delete, rename, find first and find next; a
// device-kind query "fails" by answering unknown. With number N, only the N-th
// matching call fails (counting from 1); with number 0, every one.
struct InjectedFailure {
  std::int32_t code;
  std::uint32_t number = 1;
  std::optional<PlatformCall> call;
  std::string name;
  std::uint32_t matched = 0;  // matching calls seen so far
};

struct BoxShown {
  std::string text;
  std::string caption;
  std::string subject;
};

struct OpenFile {
  runtime::PlatformHandle handle;
  std::string name;
  bool writing;
  std::size_t position;  // of the next byte read
};

// A folder search goes on after the file it listed last.
struct OpenSearch {
  runtime::PlatformHandle handle;
  std::uint64_t last_serial;
};

struct PlatformDouble {
  // Standard input: the bytes a run reads, and how far it has read.
  std::string input;
  std::size_t input_position = 0;
  // A console hands over at most one line per read.
  bool input_by_lines = false;
  runtime::DeviceKind input_kind = runtime::DeviceKind::pipe;
  runtime::DeviceKind output_kind = runtime::DeviceKind::pipe;

  // Everything written to standard output, and the size of every write.
  std::string output;
  std::vector<std::uint32_t> output_writes;
  std::vector<BoxShown> boxes;

  std::vector<DoubleFile> folder;  // in listing order
  std::vector<OpenFile> open_files;
  runtime::PlatformHandle next_handle = 3;

  std::vector<InjectedFailure> failures;
  std::vector<CallRecord> calls;
  std::uint32_t failable_calls = 0;  // calls that can fail, counted so far
  // The number of the call (in calls, counting from 1) at which the power
  // goes, before that call does anything.
  std::optional<std::size_t> power_cut_at;

  std::string program_path = "C:\\programs\\srcpatch.exe";
  runtime::CodeAddress load_address = 0x400000;
  runtime::FaultHandler fault_handler = nullptr;
  // The user's request to stop: once it has come, reads and writes are
  // refused with 1223 until it is taken. With interrupt_at_output, it comes
  // in the write that takes standard output to that many bytes, which then
  // takes no more.
  bool interrupt_requested = false;
  std::optional<std::size_t> interrupt_at_output;
  std::optional<std::uint16_t> control_word;
  std::optional<std::int32_t> exit_code;

  std::vector<OpenSearch> searches;
  std::uint64_t next_serial = 1;
};

// The platform's state; program-wide, as the operating system is.
extern PlatformDouble platform_double;

// A fresh platform: empty input and folder, nothing recorded, no failures.
void reset_platform_double();

// Adds (or replaces the bytes and attributes of) a file of the folder.
void put_file(const std::string& name, const std::string& bytes,
              std::uint32_t attributes = runtime::file_attribute::archive);

// The file of that name, or nullptr.
const DoubleFile* find_file(const std::string& name);

// The bytes of the file of that name, or nothing when there is none.
std::optional<std::string> double_file_bytes(const std::string& name);

// The code with which the action ended the program through platform_exit,
// or nothing when it returned instead.
template <typename Action>
std::optional<std::int32_t> exit_code_of(Action&& action) {
  try {
    action();
  } catch (const PlatformExit& exit) {
    return exit.code;
  }
  return std::nullopt;
}

// The names of the folder, in listing order.
std::vector<std::string> folder_names();

// What the folder holds once the power has gone: every file's bytes as far
// as they were flushed; nothing stays open.
void power_cut();

// Makes the N-th failable platform call of the run fail (the sweep form).
void fail_call_number(std::uint32_t number, std::int32_t code);

// Makes the N-th failable call of the kind fail, on any name or on one name.
void fail_call(PlatformCall call, std::int32_t code, std::uint32_t number = 1,
               const std::string& name = {});
