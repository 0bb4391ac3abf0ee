/*
 * Answers a program's platform calls from one state object in memory. A platform function first
 * records its call, which is where a planned power cut throws, then, if it can fail, asks the
 * failure rules for a code, and only after that works on the state, so a call that is cut or made
 * to fail leaves files and output as they were. Open files name their folder entry instead of
 * pointing at it, because the folder vector moves its entries as it changes. One counter numbers
 * both file and search handles.
 */
#include "platform_double.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace runtime;

PlatformDouble platform_double;

namespace {

constexpr PlatformHandle input_handle = 1;
constexpr PlatformHandle output_handle = 2;

using namespace io_code;

PlatformDouble& state = platform_double;

// Lists the call before it has any effect. With power_cut_at 3, the third call is recorded and
// then throws; later calls are past that number and go through. An empty power_cut_at equals no
// count.
void record(PlatformCall call, const std::string& name = {},
            PlatformHandle handle = 0, std::uint32_t size = 0) {
  state.calls.push_back({call, name, handle, state.output.size(), size});
  if (state.calls.size() == state.power_cut_at) throw PowerCut{};
}

bool concerns(const InjectedFailure& failure, PlatformCall call,
              const std::string& name, const std::string& other_name) {
  if (failure.call && *failure.call != call) return false;
  // An empty other_name, from callers with a single name, cannot match here, because an empty
  // failure.name has already been accepted.
  return failure.name.empty() || failure.name == name ||
         failure.name == other_name;
}

// The code this failable call fails with, or 0. Every failure rule sees
// every call, so each keeps its own count.
std::int32_t injected(PlatformCall call, const std::string& name = {},
                      const std::string& other_name = {}) {
  ++state.failable_calls;
  std::int32_t code = 0;
  for (auto& failure : state.failures) {
    if (!concerns(failure, call, name, other_name)) continue;
    ++failure.matched;
    const bool due = failure.number == 0 || failure.matched == failure.number;
    // When two rules are due on the same call, the one added first gives the code. The other has
    // counted the call all the same, so a rule for one number has then used up its turn.
    if (due && code == 0) code = failure.code;
  }
  return code;
}

// The pointer goes into the folder vector, so it holds only until a file is added or removed.
DoubleFile* file_named(const std::string& name) {
  for (auto& file : state.folder) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

OpenFile* open_file(PlatformHandle handle) {
  for (auto& file : state.open_files) {
    if (file.handle == handle) return &file;
  }
  return nullptr;
}

// The standard streams are not in open_files and get an empty name, so a failure rule with a name
// does not touch them.
std::string name_of(PlatformHandle handle) {
  const OpenFile* file = open_file(handle);
  return file != nullptr ? file->name : std::string();
}

// Whether some handle holds the file open: for writing only, or at all.
bool held_open(const std::string& name, bool for_writing_only) {
  return std::any_of(state.open_files.begin(), state.open_files.end(),
                     [&](const OpenFile& file) {
                       return file.name == name &&
                              (file.writing || !for_writing_only);
                     });
}

// The new serial is the highest so far and the entry goes to the back, which keeps the folder
// sorted by serial; platform_find_next relies on this.
void add_to_folder(DoubleFile file) {
  file.serial = state.next_serial++;
  state.folder.push_back(std::move(file));
}

void remove_from_folder(const std::string& name) {
  std::erase_if(state.folder,
                [&](const DoubleFile& file) { return file.name == name; });
}

// Tries a '*' first as nothing, then as one more character with the '*' kept. For *.dpr and A.DPR,
// the '*' takes the A and the rest matches in lower case. Pattern and name must end together.
bool wildcard_matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    return wildcard_matches(pattern + 1, name) ||
           (*name != '\0' && wildcard_matches(pattern, name + 1));
  }
  if (*name == '\0') return false;
  // tolower needs an unsigned char value or EOF; without the casts a byte above 127 could arrive
  // as a negative number.
  const bool same =
      *pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                             std::tolower(static_cast<unsigned char>(*name));
  return same && wildcard_matches(pattern + 1, name + 1);
}

// The folder is flat: a name with a folder part names a missing folder.
std::int32_t missing_code(const std::string& name) {
  return name.find_first_of("/\\") == std::string::npos ? file_not_found
                                                        : path_not_found;
}

OpenSearch* open_search(PlatformHandle handle) {
  for (auto& search : state.searches) {
    if (search.handle == handle) return &search;
  }
  return nullptr;
}

TransferResult read_input(void* bytes, std::uint32_t size) {
  const std::size_t left = state.input.size() - state.input_position;
  std::size_t count = std::min<std::size_t>(size, left);
  if (state.input_by_lines) {
    const auto line_end = state.input.find('\n', state.input_position);
    if (line_end != std::string::npos) {
      // The line end is handed over too: from position 0 of "ab\ncd", line_end is 2 and a read of
      // 10 bytes gets 3.
      count = std::min(count, line_end + 1 - state.input_position);
    }
  }
  std::memcpy(bytes, state.input.data() + state.input_position, count);
  state.input_position += count;
  return {static_cast<std::uint32_t>(count), 0};
}

}  // namespace

void reset_platform_double() {
  state = PlatformDouble{};
}

// Works on the folder directly: it is not recorded as a call, meets no failure rule and does not
// look at open handles. The bytes count as flushed, and a replaced file keeps its place in the
// listing.
void put_file(const std::string& name, const std::string& bytes,
              std::uint32_t attributes) {
  if (DoubleFile* file = file_named(name)) {
    file->bytes = bytes;
    file->bytes_on_disk = bytes;
    file->attributes = attributes;
    return;
  }
  add_to_folder({name, bytes, bytes, attributes});
}

// A file created but never flushed stays listed, with no bytes. The output, the recorded calls and
// the failure rules are kept.
void power_cut() {
  for (auto& file : state.folder) file.bytes = file.bytes_on_disk;
  state.open_files.clear();
  state.searches.clear();
}

const DoubleFile* find_file(const std::string& name) {
  return file_named(name);
}

std::optional<std::string> double_file_bytes(const std::string& name) {
  const DoubleFile* file = find_file(name);
  if (file == nullptr) return std::nullopt;
  return file->bytes;
}

std::vector<std::string> folder_names() {
  std::vector<std::string> names;
  for (const auto& file : state.folder) names.push_back(file.name);
  return names;
}

// Without a kind or a name the rule matches every failable call, counted from when the rule is
// added rather than from the reset.
void fail_call_number(std::uint32_t number, std::int32_t code) {
  state.failures.push_back({code, number, std::nullopt, {}});
}

void fail_call(PlatformCall call, std::int32_t code, std::uint32_t number,
               const std::string& name) {
  state.failures.push_back({code, number, call, name});
}

HandleResult runtime::platform_standard_input() {
  record(PlatformCall::standard_input);
  if (const auto code = injected(PlatformCall::standard_input)) {
    return {0, code};
  }
  return {input_handle, 0};
}

HandleResult runtime::platform_standard_output() {
  record(PlatformCall::standard_output);
  if (const auto code = injected(PlatformCall::standard_output)) {
    return {0, code};
  }
  return {output_handle, 0};
}

// A process without a stream has no handle for it that a file could take.
std::int32_t runtime::platform_guard_standard_streams() {
  record(PlatformCall::guard_standard_streams);
  return injected(PlatformCall::guard_standard_streams);
}

DeviceKind runtime::platform_device_kind(PlatformHandle handle) {
  record(PlatformCall::device_kind, name_of(handle), handle);
  // The code itself is dropped, as this function cannot return one; any non-zero code gives the
  // same answer.
  if (injected(PlatformCall::device_kind, name_of(handle)) != 0) {
    return DeviceKind::unknown;
  }
  if (handle == input_handle) return state.input_kind;
  if (handle == output_handle) return state.output_kind;
  return open_file(handle) != nullptr ? DeviceKind::disk : DeviceKind::unknown;
}

HandleResult runtime::platform_open_for_reading(const std::string& name) {
  record(PlatformCall::open_for_reading, name);
  if (const auto code = injected(PlatformCall::open_for_reading, name)) {
    return {0, code};
  }
  const DoubleFile* file = file_named(name);
  if (file == nullptr) return {0, missing_code(name)};
  if (file->attributes & file_attribute::directory) return {0, access_denied};
  if (held_open(name, true)) return {0, sharing_violation};
  const auto handle = state.next_handle++;
  state.open_files.push_back({handle, name, false, 0});
  return {handle, 0};
}

HandleResult runtime::platform_create_for_writing(const std::string& name,
                                                  CreateMode mode) {
  record(PlatformCall::create_for_writing, name);
  if (const auto code = injected(PlatformCall::create_for_writing, name)) {
    return {0, code};
  }
  if (DoubleFile* file = file_named(name)) {
    // Tested before the attributes, so an existing read-only file gives file_exists with
    // create_new and access_denied otherwise.
    if (mode == CreateMode::create_new) return {0, file_exists};
    if (file->attributes &
        (file_attribute::read_only | file_attribute::directory)) {
      return {0, access_denied};
    }
    if (held_open(name, false)) return {0, sharing_violation};
    file->bytes.clear();
    // Emptying reaches the disk at once: a power cut after this leaves an empty file, not the old
    // contents.
    file->bytes_on_disk.clear();
    file->attributes = file_attribute::archive;
  } else {
    add_to_folder({name, {}, {}, file_attribute::archive});
  }
  const auto handle = state.next_handle++;
  state.open_files.push_back({handle, name, true, 0});
  return {handle, 0};
}

std::int32_t runtime::platform_copy_access(PlatformHandle model,
                                           PlatformHandle file) {
  record(PlatformCall::copy_access, name_of(file), file);
  if (const auto code = injected(PlatformCall::copy_access, name_of(file))) {
    return code;
  }
  // Nothing is copied; both handles must be open files, so a standard stream as either one gives
  // invalid_handle.
  return open_file(model) != nullptr && open_file(file) != nullptr
             ? 0
             : invalid_handle;
}

TransferResult runtime::platform_read(PlatformHandle handle, void* bytes,
                                      std::uint32_t size) {
  record(PlatformCall::read, name_of(handle), handle);
  if (const auto code = injected(PlatformCall::read, name_of(handle))) {
    return {0, code};
  }
  if (state.interrupt_requested) return {0, io_code::cancelled};
  size = std::min(size, platform_block_limit);
  if (handle == input_handle) return read_input(bytes, size);
  OpenFile* open = open_file(handle);
  if (open == nullptr) return {0, invalid_handle};
  if (open->writing) return {0, access_denied};
  // The lookup finds the entry because delete and rename refuse a file that is held open.
  const std::string& content = file_named(open->name)->bytes;
  // With 10 bytes of content and position 8, a read of 4 gets 2. At the end it gets 0 bytes with
  // code 0.
  const auto count = std::min<std::size_t>(
      size, content.size() - std::min(open->position, content.size()));
  std::memcpy(bytes, content.data() + open->position, count);
  open->position += count;
  return {static_cast<std::uint32_t>(count), 0};
}

TransferResult runtime::platform_write(PlatformHandle handle, const void* bytes,
                                       std::uint32_t size) {
  record(PlatformCall::write, name_of(handle), handle, size);
  if (const auto code = injected(PlatformCall::write, name_of(handle))) {
    return {0, code};
  }
  if (state.interrupt_requested) return {0, io_code::cancelled};
  const auto* data = static_cast<const char*>(bytes);
  // With 10 bytes written, a limit of 12 and a write of 5, 2 bytes go out and the call reports
  // cancelled, as does a write that lands exactly on the limit. Such a write is not added to
  // output_writes. The limit works once, but the request stays until it is taken.
  if (handle == output_handle && state.interrupt_at_output &&
      state.output.size() + size >= *state.interrupt_at_output) {
    const auto taken = static_cast<std::uint32_t>(*state.interrupt_at_output -
                                                  state.output.size());
    state.output.append(data, taken);
    state.interrupt_at_output.reset();
    state.interrupt_requested = true;
    return {taken, io_code::cancelled};
  }
  if (handle == output_handle) {
    state.output.append(data, size);
    state.output_writes.push_back(size);
    return {size, 0};
  }
  OpenFile* open = open_file(handle);
  if (open == nullptr) return {0, invalid_handle};
  if (!open->writing) return {0, access_denied};
  // Writing starts at position 0 of an emptied file, so replace acts as an append. The bytes on
  // disk wait for platform_flush_file.
  file_named(open->name)->bytes.replace(open->position, size, data, size);
  open->position += size;
  return {size, 0};
}

std::int32_t runtime::platform_flush_file(PlatformHandle handle) {
  record(PlatformCall::flush_file, name_of(handle), handle);
  if (const auto code = injected(PlatformCall::flush_file, name_of(handle))) {
    return code;
  }
  OpenFile* open = open_file(handle);
  if (open == nullptr) return invalid_handle;
  if (!open->writing) return access_denied;
  DoubleFile* file = file_named(open->name);
  file->bytes_on_disk = file->bytes;
  return 0;
}

// A close that fails leaves the handle open.
std::int32_t runtime::platform_close(PlatformHandle handle) {
  record(PlatformCall::close, name_of(handle), handle);
  if (const auto code = injected(PlatformCall::close, name_of(handle))) {
    return code;
  }
  // The standard handles have no entry to remove, so they stay usable after a close.
  if (handle == input_handle || handle == output_handle) return 0;
  if (open_file(handle) == nullptr) return invalid_handle;
  std::erase_if(state.open_files,
                [&](const OpenFile& file) { return file.handle == handle; });
  return 0;
}

std::int32_t runtime::platform_delete(const std::string& name) {
  record(PlatformCall::delete_file, name);
  if (const auto code = injected(PlatformCall::delete_file, name)) {
    return code;
  }
  const DoubleFile* file = file_named(name);
  if (file == nullptr) return file_not_found;
  if (file->attributes &
      (file_attribute::read_only | file_attribute::directory)) {
    return access_denied;
  }
  if (held_open(name, false)) return sharing_violation;
  remove_from_folder(name);
  return 0;
}

// A new name that is taken is found before an open handle is, so renaming a file to its own name
// gives already_exists. Attributes are not looked at: a read-only file can be renamed.
std::int32_t runtime::platform_rename(const std::string& old_name,
                                      const std::string& new_name) {
  record(PlatformCall::rename, old_name);
  if (const auto code = injected(PlatformCall::rename, old_name, new_name)) {
    return code;
  }
  const DoubleFile* file = file_named(old_name);
  if (file == nullptr) return file_not_found;
  if (file_named(new_name) != nullptr) return already_exists;
  if (held_open(old_name, false)) return sharing_violation;
  // Copied before the removal, which would leave the file pointer dangling. Contents and
  // attributes go along, but add_to_folder gives a new serial.
  DoubleFile renamed = *file;
  renamed.name = new_name;
  remove_from_folder(old_name);
  add_to_folder(std::move(renamed));
  return 0;
}

// Every change of the folder is on the disk at once: nothing to do.
std::int32_t runtime::platform_flush_folder_of(const std::string& name) {
  record(PlatformCall::flush_folder, name);
  return injected(PlatformCall::flush_folder, name);
}

std::int32_t runtime::platform_find_first(const std::string& pattern,
                                          std::uint32_t filter,
                                          FolderSearch& search,
                                          FolderEntry& entry) {
  record(PlatformCall::find_first, pattern);
  if (const auto code = injected(PlatformCall::find_first, pattern)) {
    return code;
  }
  const auto handle = state.next_handle++;
  state.searches.push_back({handle, 0});
  search = {handle, pattern, filter};
  // The first entry comes through platform_find_next, so a successful find_first leaves two
  // records and counts as two failable calls, and a rule for find_next can fail it.
  const auto status = platform_find_next(search, entry);
  if (status == 0) return 0;
  // Closed here on failure, so the caller is left with handle 0 and no open search.
  platform_find_close(search);
  // Nothing matches, as the system's own platform says it; a listing that
  // failed keeps its code.
  return status == no_more_files ? file_not_found : status;
}

std::int32_t runtime::platform_find_next(FolderSearch& search,
                                         FolderEntry& entry) {
  record(PlatformCall::find_next, search.pattern, search.handle);
  if (const auto code = injected(PlatformCall::find_next, search.pattern)) {
    return code;
  }
  OpenSearch* open = open_search(search.handle);
  if (open == nullptr) return invalid_handle;
  for (const auto& file : state.folder) {
    // Going on by serial instead of index keeps the place when files are deleted or renamed
    // between two calls.
    if (file.serial <= open->last_serial) continue;
    if (!wildcard_matches(search.pattern.c_str(), file.name.c_str())) continue;
    if (!admitted_by_filter(file.attributes, search.filter)) continue;
    open->last_serial = file.serial;
    entry = {file.name, file.attributes};
    return 0;
  }
  return no_more_files;
}

void runtime::platform_find_close(FolderSearch& search) {
  record(PlatformCall::find_close, search.pattern, search.handle);
  std::erase_if(state.searches, [&](const OpenSearch& open) {
    return open.handle == search.handle;
  });
  // Handles count up from 3, so 0 belongs to no search and a later platform_find_next with it
  // gives invalid_handle.
  search.handle = 0;
}

void runtime::platform_message_box(const std::string& text,
                                   const std::string& caption,
                                   const std::string& subject) {
  record(PlatformCall::message_box, caption);
  state.boxes.push_back({text, caption, subject});
}

std::string runtime::platform_program_path() {
  record(PlatformCall::program_path);
  return state.program_path;
}

CodeAddress runtime::platform_load_address() {
  record(PlatformCall::load_address);
  return state.load_address;
}

void runtime::platform_exit(std::int32_t code) {
  record(PlatformCall::exit);
  // Set before the throw, so the code can still be read once the exception has been caught.
  state.exit_code = code;
  throw PlatformExit{code};
}

void runtime::platform_install_fault_handler(FaultHandler handler) {
  record(PlatformCall::install_fault_handler);
  state.fault_handler = handler;
}

void runtime::platform_watch_interrupts() {
  record(PlatformCall::watch_interrupts);
}

bool runtime::platform_take_interrupt() {
  record(PlatformCall::take_interrupt);
  // Reads and clears the request in one step: it is reported once, and reads and writes are no
  // longer refused afterwards.
  return std::exchange(state.interrupt_requested, false);
}

void runtime::platform_raise_fault(Fault fault, CodeAddress address) {
  record(PlatformCall::raise_fault);
  // A handler that ends the program through platform_exit leaves by exception and does not get to
  // the abort; with no handler, or one that returns, the test process ends.
  if (state.fault_handler != nullptr) state.fault_handler(fault, address);
  std::abort();
}

void runtime::platform_load_floating_point_setting(std::uint16_t control_word) {
  record(PlatformCall::load_floating_point_setting);
  // Only kept for the test to look at; the processor's own setting is not touched.
  state.control_word = control_word;
}
