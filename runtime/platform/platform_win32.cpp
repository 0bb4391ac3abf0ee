// The platform layer on 32-bit Windows.
//
// Error numbers are GetLastError's as they are; a broken pipe on reading is
// the end of input. Names cross to the system in its wide calls: UTF-8 inside
// the runtime, UTF-16 beyond this file. Faults arrive at the
// unhandled-exception filter; control-C and control-Break at the console
// control handler, which only records the request and cuts short the main
// thread's read or write, which then reports it.
#include "platform_win32.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include "platform.h"
#include "x87_unit.h"

namespace runtime {

namespace {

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
                  io_code::pipe_being_closed == ERROR_NO_DATA &&
                  io_code::cancelled == ERROR_CANCELLED,
              "the system's codes are this platform's own");

HANDLE native(PlatformHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

PlatformHandle portable(HANDLE handle) {
  return reinterpret_cast<PlatformHandle>(handle);
}

std::int32_t last_error() {
  return static_cast<std::int32_t>(GetLastError());
}

std::int32_t result_of(BOOL succeeded) {
  return succeeded ? 0 : last_error();
}

// The UTF-16 form of UTF-8 bytes; without MB_ERR_INVALID_CHARS a sequence
// that is no UTF-8 becomes the replacement character.
std::int32_t wide_form(const std::string& text, DWORD flags,
                       std::wstring& wide) {
  wide.clear();
  if (text.empty()) return 0;
  const auto size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
  if (length == 0) return last_error();
  wide.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, flags, text.data(), size, wide.data(), length);
  return 0;
}

// A name converts exactly or not at all: one that is no UTF-8 gets the
// system's error for it (1113, no mapping), never the file of another name.
std::int32_t wide_name(const std::string& name, std::wstring& wide) {
  return wide_form(name, MB_ERR_INVALID_CHARS, wide);
}

// The UTF-8 form of UTF-16 text; with WC_ERR_INVALID_CHARS a name that holds
// a lone surrogate is refused rather than handed on changed.
std::int32_t utf8_form(const wchar_t* wide, DWORD flags, std::string& text) {
  text.clear();
  const int length = WideCharToMultiByte(CP_UTF8, flags, wide, -1, nullptr, 0,
                                         nullptr, nullptr);
  if (length == 0) return last_error();
  text.resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(CP_UTF8, flags, wide, -1, text.data(), length, nullptr,
                      nullptr);
  text.pop_back();  // the terminating NUL
  return 0;
}

// The system takes a reserved name (aux.dpr, COM1.dpr, NUL.dpr, ...) in any
// folder for its device, and gives the device's path as its full path.
bool names_a_device(const std::wstring& name) {
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  const DWORD length =
      GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  return length < size &&
         std::wstring_view(full.data(), length).starts_with(L"\\\\.\\");
}

HandleResult handle_or_error(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return {0, last_error()};
  return {portable(handle), 0};
}

HandleResult standard_stream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    // A process started without the stream has a null handle for it.
    return {0, io_code::invalid_handle};
  }
  return {portable(handle), 0};
}

FaultHandler installed_handler = nullptr;
HANDLE main_thread = nullptr;
// Set by the console control handler, taken by the frame; the event tells a
// read that waits for the handler that it has come.
std::atomic<bool> interrupt_requested = false;
HANDLE interrupt_event = nullptr;
// Whether the main thread has met the request, under the lock that keeps a
// cancel of the handler's from landing on a call made after the meeting.
bool request_met = false;
SRWLOCK cancelling = SRWLOCK_INIT;

// A read or write that the main thread enters after the handler's first
// cancel is cut short by one of the cancels that follow, this far apart.
constexpr DWORD cancel_interval_ms = 10;

// How long a read that control-C interrupts waits for the control handler,
// whose thread the system may start only after the read has returned.
constexpr DWORD console_break_wait_ms = 2000;

// The class of SetFileInformationByHandle that frees a name at once; the
// headers name it only for programs that need Windows 10, older systems
// refuse it.
constexpr auto file_disposition_info_ex =
    static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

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

Fault fault_of(DWORD code) {
  for (const auto& row : exception_faults) {
    if (row.code == code) return row.fault;
  }
  return Fault::other;
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  if (IsDebuggerPresent()) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  installed_handler(fault_of(record.ExceptionCode),
                    reinterpret_cast<CodeAddress>(record.ExceptionAddress));
  return EXCEPTION_EXECUTE_HANDLER;
}

// A console read that control-C interrupts returns no bytes, with error 995
// as its failure or as the last error of a success, and may do so before the
// handler has run: taken as it returned, it would end the run with 227 or as
// a normal end. Such a read waits for the handler; one that no control event
// follows goes on after the wait as it returned.
void await_console_break(DWORD count, std::int32_t error) {
  if (count == 0 && error == ERROR_OPERATION_ABORTED && !interrupt_requested) {
    WaitForSingleObject(interrupt_event, console_break_wait_ms);
  }
}

// Cuts short the main thread's read or write unless it has met the request;
// tells whether it has.
bool cancel_unless_met() {
  AcquireSRWLockExclusive(&cancelling);
  const bool met = request_met;
  if (!met) CancelSynchronousIo(main_thread);
  ReleaseSRWLockExclusive(&cancelling);
  return met;
}

// The main thread makes no read or write until it takes the request: the
// handler's cancels stop, and the end's own calls go uncut.
void meet_request() {
  AcquireSRWLockExclusive(&cancelling);
  request_met = true;
  ReleaseSRWLockExclusive(&cancelling);
}

TransferResult cancelled(std::uint32_t done) {
  meet_request();
  return {done, io_code::cancelled};
}

std::int32_t ended_search(FolderSearch& search, std::int32_t status) {
  if (status != 0) platform_find_close(search);
  return status;
}

// The entry of found data the filter admits, its name in UTF-8; a name with
// no UTF-8 form is the system's error for it.
std::int32_t entry_of(const WIN32_FIND_DATAW& found, FolderEntry& entry) {
  entry.attributes = found.dwFileAttributes;
  return utf8_form(found.cFileName, WC_ERR_INVALID_CHARS, entry.name);
}

// Sets the file's disposition the way that frees its name at once where the
// system offers it (Windows 10 on NTFS); elsewhere the name stays until the
// last handle to the file is closed, as DeleteFile leaves it.
BOOL mark_for_deletion(HANDLE file) {
  FILE_DISPOSITION_INFO_EX posix = {FILE_DISPOSITION_FLAG_DELETE |
                                    FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (SetFileInformationByHandle(file, file_disposition_info_ex, &posix,
                                 sizeof posix)) {
    return TRUE;
  }
  FILE_DISPOSITION_INFO classic = {TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &classic,
                                    sizeof classic);
}

}  // namespace

// Runs on a thread of its own, while the main thread goes on: it records the
// request and cuts short a read or write the main thread waits in, which
// reports it. A call the main thread enters after it has looked at the
// request and before the first cancel is cut short by a later one: the
// handler cancels until the main thread has met the request.
BOOL WINAPI on_console_break(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  AcquireSRWLockExclusive(&cancelling);
  request_met = false;
  interrupt_requested = true;
  ReleaseSRWLockExclusive(&cancelling);
  SetEvent(interrupt_event);
  while (!cancel_unless_met()) Sleep(cancel_interval_ms);
  return TRUE;
}

HandleResult platform_standard_input() {
  return standard_stream(STD_INPUT_HANDLE);
}

HandleResult platform_standard_output() {
  return standard_stream(STD_OUTPUT_HANDLE);
}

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

// What is opened is what the folder search found, or nothing, with access
// denied as a folder is refused: a reserved device name before the open (the
// open of a serial port alone sets its lines), whatever else is no file on a
// disk (a console, a port, a FIFO of a Linux folder under Wine) before a
// byte is read.
HandleResult platform_open_for_reading(const std::string& name) {
  std::wstring wide;
  if (const auto error = wide_name(name, wide)) return {0, error};
  if (names_a_device(wide)) return {0, io_code::access_denied};
  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {0, last_error()};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return {0, io_code::access_denied};
  }
  return {portable(file), 0};
}

HandleResult platform_create_for_writing(const std::string& name,
                                         CreateMode mode) {
  const DWORD how = mode == CreateMode::create_new ? CREATE_NEW : CREATE_ALWAYS;
  std::wstring wide;
  if (const auto error = wide_name(name, wide)) return {0, error};
  return handle_or_error(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ, nullptr, how,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A new file takes the permissions that its folder hands down.
std::int32_t platform_copy_access(PlatformHandle, PlatformHandle) {
  return 0;
}

TransferResult platform_read(PlatformHandle handle, void* bytes,
                             std::uint32_t size) {
  if (interrupt_requested) return cancelled(0);
  DWORD count = 0;
  // A read that succeeds with no bytes tells an interruption by its last
  // error alone.
  SetLastError(ERROR_SUCCESS);
  const BOOL succeeded = system_read(native(handle), bytes, size, &count);
  const auto error = last_error();
  await_console_break(count, error);
  if (count == 0 && interrupt_requested) return cancelled(0);
  if (succeeded) return {count, 0};
  if (error == ERROR_BROKEN_PIPE) return {0, 0};
  return {0, error};
}

TransferResult platform_write(PlatformHandle handle, const void* bytes,
                              std::uint32_t size) {
  const auto* next = static_cast<const char*>(bytes);
  std::uint32_t done = 0;
  for (;;) {
    if (interrupt_requested) return cancelled(done);
    if (done == size) return {done, 0};
    const DWORD block = std::min(size - done, platform_block_limit);
    DWORD count = 0;
    if (!WriteFile(native(handle), next + done, block, &count, nullptr)) {
      if (interrupt_requested) return cancelled(done + count);
      return {done, last_error()};
    }
    // A device that takes nothing without failing would never take the rest.
    if (count == 0) return {done, io_code::write_fault};
    done += count;
  }
}

std::int32_t platform_flush_file(PlatformHandle handle) {
  return result_of(FlushFileBuffers(native(handle)));
}

std::int32_t platform_close(PlatformHandle handle) {
  return result_of(CloseHandle(native(handle)));
}

// Opened as DeleteFile opens it: a link itself, not what it points to, and
// refused while another handle to the file does not share deleting.
std::int32_t platform_delete(const std::string& name) {
  std::wstring wide;
  if (const auto error = wide_name(name, wide)) return error;
  const HANDLE file = CreateFileW(
      wide.c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  const auto status = result_of(mark_for_deletion(file));
  CloseHandle(file);
  return status;
}

std::int32_t platform_rename(const std::string& old_name,
                             const std::string& new_name) {
  std::wstring old_wide;
  std::wstring new_wide;
  if (const auto error = wide_name(old_name, old_wide)) return error;
  if (const auto error = wide_name(new_name, new_wide)) return error;
  return result_of(MoveFileW(old_wide.c_str(), new_wide.c_str()));
}

// The file system writes its folders through its own journal.
std::int32_t platform_flush_folder_of(const std::string&) {
  return 0;
}

std::int32_t platform_find_first(const std::string& pattern,
                                 std::uint32_t filter, FolderSearch& search,
                                 FolderEntry& entry) {
  std::wstring wide;
  if (const auto error = wide_name(pattern, wide)) return error;
  WIN32_FIND_DATAW found;
  const HANDLE handle = FindFirstFileW(wide.c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  search = {portable(handle), pattern, filter};
  if (admitted_by_filter(found.dwFileAttributes, filter)) {
    return ended_search(search, entry_of(found, entry));
  }
  return ended_search(search, platform_find_next(search, entry));
}

std::int32_t platform_find_next(FolderSearch& search, FolderEntry& entry) {
  WIN32_FIND_DATAW found;
  while (FindNextFileW(native(search.handle), &found)) {
    if (!admitted_by_filter(found.dwFileAttributes, search.filter)) continue;
    return entry_of(found, entry);
  }
  return last_error();
}

void platform_find_close(FolderSearch& search) {
  if (search.handle != 0) FindClose(native(search.handle));
  search.handle = 0;
}

// The window library is loaded only when a box is shown: imported, it would
// be loaded, and its window system set up, at the start of every run. The
// text is shown whatever its bytes (a name may be cut at the text's limit).
void platform_message_box(const std::string& text, const std::string& caption,
                          const std::string& /*subject*/) {
  using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
  const HMODULE windows = LoadLibraryW(L"user32.dll");
  if (windows == nullptr) return;
  const auto proc = GetProcAddress(windows, "MessageBoxW");
  if (proc == nullptr) return;
  std::wstring wide_text;
  std::wstring wide_caption;
  wide_form(text, 0, wide_text);
  wide_form(caption, 0, wide_caption);
  const auto message_box =
      reinterpret_cast<MessageBoxFunction>(reinterpret_cast<void (*)()>(proc));
  message_box(nullptr, wide_text.c_str(), wide_caption.c_str(),
              MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// Only shown, never opened: a lone surrogate becomes the replacement
// character.
std::string platform_program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      std::string text;
      utf8_form(path.c_str(), 0, text);
      return text;
    }
    path.resize(path.size() * 2);
  }
}

CodeAddress platform_load_address() {
  return reinterpret_cast<CodeAddress>(GetModuleHandleW(nullptr));
}

void platform_exit(std::int32_t code) {
  ExitProcess(static_cast<UINT>(code));
}

void platform_install_fault_handler(FaultHandler handler) {
  installed_handler = handler;
  ULONG reserve = stack_overflow_reserve;
  SetThreadStackGuarantee(&reserve);
  SetUnhandledExceptionFilter(on_unhandled_exception);
}

// CancelSynchronousIo asks for the right to end the thread.
void platform_watch_interrupts() {
  if (main_thread == nullptr) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(),
                    GetCurrentProcess(), &main_thread, THREAD_TERMINATE, FALSE,
                    0);
    interrupt_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  SetConsoleCtrlHandler(on_console_break, TRUE);
}

HANDLE interrupt_recorded_event() {
  return interrupt_event;
}

bool platform_take_interrupt() {
  if (!interrupt_requested.exchange(false)) return false;
  meet_request();
  return true;
}

void platform_raise_fault(Fault fault, CodeAddress address) {
  if (installed_handler != nullptr) installed_handler(fault, address);
  std::abort();
}

void platform_load_floating_point_setting(std::uint16_t control_word) {
  load_x87_control_word(control_word);
}

}  // namespace runtime
