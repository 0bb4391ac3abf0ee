// The platform layer on 32-bit Windows.
//
// Error numbers are GetLastError's as they are; a broken pipe on reading is
// the end of input. Faults arrive at the unhandled-exception filter, control-C
// and control-Break at the console control handler.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform.h"
#include "x87_unit.h"

namespace runtime {

namespace {

// The functions below return GetLastError's values untranslated, mixed with io_code constants of
// their own, so a caller can compare both alike only while these pairs stay equal.
static_assert(io_code::file_not_found == ERROR_FILE_NOT_FOUND &&
                  io_code::access_denied == ERROR_ACCESS_DENIED &&
                  io_code::invalid_handle == ERROR_INVALID_HANDLE &&
                  io_code::no_more_files == ERROR_NO_MORE_FILES &&
                  io_code::write_fault == ERROR_WRITE_FAULT &&
                  io_code::sharing_violation == ERROR_SHARING_VIOLATION &&
                  io_code::file_exists == ERROR_FILE_EXISTS &&
                  io_code::disk_full == ERROR_DISK_FULL &&
                  io_code::file_too_large == ERROR_FILE_TOO_LARGE &&
                  io_code::already_exists == ERROR_ALREADY_EXISTS &&
                  io_code::pipe_being_closed == ERROR_NO_DATA,
              "the system's codes are this platform's own");

HANDLE native(PlatformHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

PlatformHandle portable(HANDLE handle) {
  return reinterpret_cast<PlatformHandle>(handle);
}

// Call it straight after the failing call: a later system call on the thread may overwrite the
// code.
std::int32_t last_error() {
  return static_cast<std::int32_t>(GetLastError());
}

std::int32_t result_of(BOOL succeeded) {
  return succeeded ? 0 : last_error();
}

// CreateFileA reports failure by INVALID_HANDLE_VALUE, not by null.
HandleResult handle_or_error(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return {0, last_error()};
  return {portable(handle), 0};
}

// The code is fixed because GetStdHandle sets no last error when it returns null; last_error()
// would give a stale number.
HandleResult standard_stream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    // A process started without the stream has a null handle for it.
    return {0, io_code::invalid_handle};
  }
  return {portable(handle), 0};
}

// Set before the two system callbacks are registered, so they call it without a null test;
// platform_raise_fault may run earlier and tests it.
FaultHandler installed_handler = nullptr;
HANDLE main_thread = nullptr;

// Room for the fault handler to run after the stack has overflowed.
constexpr ULONG stack_overflow_reserve = 64 * 1024;

struct ExceptionFault {
  DWORD code;
  Fault fault;
};

constexpr std::array<ExceptionFault, 14> exception_faults = {{
    {EXCEPTION_ACCESS_VIOLATION, Fault::access_violation},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, Fault::array_bounds_exceeded},
    {EXCEPTION_FLT_DENORMAL_OPERAND, Fault::float_denormal_operand},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, Fault::float_divide_by_zero},
    {EXCEPTION_FLT_INEXACT_RESULT, Fault::float_inexact_result},
    {EXCEPTION_FLT_INVALID_OPERATION, Fault::float_invalid_operation},
    {EXCEPTION_FLT_OVERFLOW, Fault::float_overflow},
    {EXCEPTION_FLT_STACK_CHECK, Fault::float_stack_check},
    {EXCEPTION_FLT_UNDERFLOW, Fault::float_underflow},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, Fault::integer_divide_by_zero},
    {EXCEPTION_INT_OVERFLOW, Fault::integer_overflow},
    {EXCEPTION_PRIV_INSTRUCTION, Fault::privileged_instruction},
    {EXCEPTION_STACK_OVERFLOW, Fault::stack_overflow},
    {STATUS_CONTROL_C_EXIT, Fault::control_c_exit},
}};

// A code without a row becomes Fault::other; EXCEPTION_ILLEGAL_INSTRUCTION, for example, has none.
Fault fault_of(DWORD code) {
  for (const auto& row : exception_faults) {
    if (row.code == code) return row.fault;
  }
  return Fault::other;
}

// With a debugger attached the exception is passed on and the installed handler never runs. If
// that handler returns, EXCEPTION_EXECUTE_HANDLER lets the process end without the system's error
// box.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  if (IsDebuggerPresent()) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  installed_handler(fault_of(record.ExceptionCode),
                    reinterpret_cast<CodeAddress>(record.ExceptionAddress));
  return EXCEPTION_EXECUTE_HANDLER;
}

// Runs on a thread of its own: the main thread is held still while the
// program ends, as it would be at a fault. There is no faulting instruction;
// the report shows the load address.
BOOL WINAPI on_console_break(DWORD event) {
  // FALSE leaves close, logoff and shutdown events to the next handler in the system's list.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  SuspendThread(main_thread);
  installed_handler(Fault::control_c_exit, platform_load_address());
  return TRUE;
}

}  // namespace

HandleResult platform_standard_input() {
  return standard_stream(STD_INPUT_HANDLE);
}

HandleResult platform_standard_output() {
  return standard_stream(STD_OUTPUT_HANDLE);
}

// A failed query also yields FILE_TYPE_UNKNOWN, so a bad handle gives DeviceKind::unknown, not an
// error.
DeviceKind platform_device_kind(PlatformHandle handle) {
  switch (GetFileType(native(handle))) {
    case FILE_TYPE_CHAR: return DeviceKind::character;
    case FILE_TYPE_DISK: return DeviceKind::disk;
    case FILE_TYPE_PIPE: return DeviceKind::pipe;
    default: return DeviceKind::unknown;
  }
}

// A process started without a stream has a null handle for it, which no
// file opened later becomes.
std::int32_t platform_guard_standard_streams() {
  return 0;
}

// Sharing for reading only: the open fails while another handle has the file open for writing, and
// later opens for writing fail until this handle is closed.
HandleResult platform_open_for_reading(const std::string& name) {
  return handle_or_error(CreateFileA(name.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

HandleResult platform_create_for_writing(const std::string& name,
                                         CreateMode mode) {
  // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken; CREATE_ALWAYS empties the
  // existing file.
  const DWORD how = mode == CreateMode::create_new ? CREATE_NEW : CREATE_ALWAYS;
  return handle_or_error(CreateFileA(name.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ, nullptr, how,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A new file takes the permissions that its folder hands down.
std::int32_t platform_copy_access(PlatformHandle, PlatformHandle) {
  return 0;
}

// Makes one ReadFile call, so the count may be below size without an error. A count of 0 with
// error 0 means the end of input, when size is not 0.
TransferResult platform_read(PlatformHandle handle, void* bytes,
                             std::uint32_t size) {
  DWORD count = 0;
  if (ReadFile(native(handle), bytes, size, &count, nullptr)) {
    return {count, 0};
  }
  const auto error = last_error();
  // Once the last writer has closed its end, an emptied pipe fails this way, where a disk file
  // succeeds with 0 bytes.
  if (error == ERROR_BROKEN_PIPE) return {0, 0};
  return {0, error};
}

// Repeats WriteFile until all bytes are taken. On failure the count still tells how many went out
// before it; a size of 0 succeeds without a system call.
TransferResult platform_write(PlatformHandle handle, const void* bytes,
                              std::uint32_t size) {
  const auto* next = static_cast<const char*>(bytes);
  std::uint32_t done = 0;
  while (done < size) {
    // With a limit of 4, say, 10 bytes go out as 4, 4 and 2; after a short write the next block
    // starts at the first byte not taken.
    const DWORD block = std::min(size - done, platform_block_limit);
    DWORD count = 0;
    if (!WriteFile(native(handle), next + done, block, &count, nullptr)) {
      return {done, last_error()};
    }
    // A device that takes nothing without failing would never take the rest.
    if (count == 0) return {done, io_code::write_fault};
    done += count;
  }
  return {done, 0};
}

std::int32_t platform_flush_file(PlatformHandle handle) {
  return result_of(FlushFileBuffers(native(handle)));
}

std::int32_t platform_close(PlatformHandle handle) {
  return result_of(CloseHandle(native(handle)));
}

std::int32_t platform_delete(const std::string& name) {
  return result_of(DeleteFileA(name.c_str()));
}

// MoveFileA does not replace an existing file, so the new name must be free first;
// convert_project_file deletes its source before renaming.
std::int32_t platform_rename(const std::string& old_name,
                             const std::string& new_name) {
  return result_of(MoveFileA(old_name.c_str(), new_name.c_str()));
}

// The file system writes its folders through its own journal.
std::int32_t platform_flush_folder_of(const std::string&) {
  return 0;
}

// Only a return of 0 leaves a search open for the caller to close. If the first match is not
// admitted by the filter, platform_find_next looks for one that is.
std::int32_t platform_find_first(const std::string& pattern,
                                 std::uint32_t filter, FolderSearch& search,
                                 FolderEntry& entry) {
  WIN32_FIND_DATAA found;
  const HANDLE handle = FindFirstFileA(pattern.c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  search = {portable(handle), pattern, filter};
  if (admitted_by_filter(found.dwFileAttributes, filter)) {
    entry = {found.cFileName, found.dwFileAttributes};
    return 0;
  }
  const auto status = platform_find_next(search, entry);
  // The status was saved beforehand, so closing the search cannot change the code returned.
  if (status != 0) platform_find_close(search);
  return status;
}

// The end of the listing comes back as ERROR_NO_MORE_FILES. Any failure leaves entry unchanged and
// the search open.
std::int32_t platform_find_next(FolderSearch& search, FolderEntry& entry) {
  WIN32_FIND_DATAA found;
  while (FindNextFileA(native(search.handle), &found)) {
    if (!admitted_by_filter(found.dwFileAttributes, search.filter)) continue;
    entry = {found.cFileName, found.dwFileAttributes};
    return 0;
  }
  return last_error();
}

// Zeroing the handle makes a second call harmless. Search handles need FindClose, not CloseHandle.
void platform_find_close(FolderSearch& search) {
  if (search.handle != 0) FindClose(native(search.handle));
  search.handle = 0;
}

// The window library is loaded only when a box is shown: imported, it would
// be loaded, and its window system set up, at the start of every run.
void platform_message_box(const std::string& text, const std::string& caption) {
  using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
  const HMODULE windows = LoadLibraryA("user32.dll");
  if (windows == nullptr) return;
  const auto proc = GetProcAddress(windows, "MessageBoxA");
  if (proc != nullptr) {
    const auto message_box = reinterpret_cast<MessageBoxFunction>(
        reinterpret_cast<void (*)()>(proc));
    // Blocks until the box is dismissed.
    message_box(nullptr, text.c_str(), caption.c_str(),
                MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  }
}

std::string platform_program_path() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A full buffer means a cut-off path. A path of 300 characters fills the first 260, so the
    // size doubles to 520; the next call returns 300 and the string is trimmed to that.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The base address of the program's executable. As the location of a console break it is at
// distance 0 from itself.
CodeAddress platform_load_address() {
  return reinterpret_cast<CodeAddress>(GetModuleHandleA(nullptr));
}

// ExitProcess ends the other threads too, even a suspended main thread, so the console handler's
// thread can end the run.
void platform_exit(std::int32_t code) {
  ExitProcess(static_cast<UINT>(code));
}

// Call it on the main thread, with a handler that is not null: the stack reserve and the
// duplicated handle both belong to the calling thread.
void platform_install_fault_handler(FaultHandler handler) {
  installed_handler = handler;
  ULONG reserve = stack_overflow_reserve;
  // The call writes the previous reserve back through the pointer, hence the variable.
  SetThreadStackGuarantee(&reserve);
  // GetCurrentThread returns a pseudo-handle that means whichever thread uses it; on the console
  // handler's thread it would name that thread. The real handle must exist before the console
  // handler is registered.
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                  &main_thread, THREAD_SUSPEND_RESUME, FALSE, 0);
  SetUnhandledExceptionFilter(on_unhandled_exception);
  SetConsoleCtrlHandler(on_console_break, TRUE);
}

// Does not return: abort ends the process when no handler is installed or the handler comes back.
void platform_raise_fault(Fault fault, CodeAddress address) {
  if (installed_handler != nullptr) installed_handler(fault, address);
  std::abort();
}

// Affects the calling thread only, and the reset empties the x87 register stack.
void platform_load_floating_point_setting(std::uint16_t control_word) {
  load_x87_control_word(control_word);
}

}  // namespace runtime
