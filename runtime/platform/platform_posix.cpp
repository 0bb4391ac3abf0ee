// The platform layer on POSIX systems (Linux).
//
// Error numbers are translated into the system's codes, which are the 32-bit
// Windows ones; a broken pipe on reading is the end of input. Faults arrive as
// signals, on an alternate stack so that a stack overflow can be reported.
#include "platform_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfenv>
#include <cstdlib>

#include "platform.h"

#if defined(__x86_64__) || defined(__i386__)
#include "x87_unit.h"
#endif

// The start of the program's image, under the name the linker gives it.
extern "C" const char __ehdr_start[];  // NOLINT(bugprone-reserved-identifier)

namespace runtime {

namespace {

std::int32_t code_of(int posix_error) {
  for (const auto& row : errno_codes) {
    if (row.posix == posix_error) return row.code;
  }
  // Any errno without a row of its own.
  return io_code::general_failure;
}

std::int32_t rename_code_of(int posix_error) {
  // A rename onto a name that exists, as the system's own platform refuses
  // it.
  return posix_error == EEXIST ? io_code::already_exists : code_of(posix_error);
}

HandleResult handle_or_error(int fd) {
  if (fd < 0) return {0, code_of(errno)};
  return {fd, 0};
}

std::int32_t result_of(int returned) {
  return returned == 0 ? 0 : code_of(errno);
}

// A read lease is refused while any program holds the file open for
// writing: the one sign of such a writer that Linux gives. It is given back
// at once. Any other refusal (no right to leases, a file system without
// them) tells nothing, and the file stays open.
bool held_open_for_writing(int fd) {
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

bool is_regular_file(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// The open does not wait for a writer; the reads of a file do wait.
bool clear_non_blocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Only root may give a file away; then its group alone is tried, which
// its owner may give when the owner belongs to it.
bool give_owner_and_group(int fd, const struct stat& model) {
  return fchown(fd, model.st_uid, model.st_gid) == 0 ||
         fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
}

// For a file that kept a group other than its model's: that group gets no
// more than all other users have.
mode_t without_group_rights(mode_t permissions) {
  const mode_t others_as_group = (permissions & S_IRWXO) << 3;
  return (permissions & ~S_IRWXG) | (permissions & others_as_group);
}

HandleResult standard_stream(int fd) {
  if (fcntl(fd, F_GETFD) < 0) return {0, code_of(errno)};
  return {fd, 0};
}

int descriptor(PlatformHandle handle) {
  return static_cast<int>(handle);
}

FaultHandler installed_handler = nullptr;

// A fault address this close to the stack pointer is a stack overflow.
constexpr std::uintptr_t stack_overflow_reach = std::uintptr_t{64} * 1024;

// Room for the fault handler to run after the stack has overflowed.
alignas(16) std::array<char, std::size_t{64} * 1024> fault_stack;

Fault floating_point_fault(int code) {
  switch (code) {
    case FPE_INTDIV: return Fault::integer_divide_by_zero;
    case FPE_INTOVF: return Fault::integer_overflow;
    case FPE_FLTDIV: return Fault::float_divide_by_zero;
    case FPE_FLTOVF: return Fault::float_overflow;
    case FPE_FLTUND: return Fault::float_underflow;
    case FPE_FLTRES: return Fault::float_inexact_result;
    case FPE_FLTINV: return Fault::float_invalid_operation;
    case FPE_FLTSUB: return Fault::array_bounds_exceeded;
    default: return Fault::other;
  }
}

bool near_stack_pointer(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
  const auto sp =
      static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  const auto sp =
      static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  const auto sp = static_cast<std::uintptr_t>(context->uc_mcontext.sp);
#else
  const std::uintptr_t sp = 0;
#endif
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const auto distance = address > sp ? address - sp : sp - address;
  return sp != 0 && distance < stack_overflow_reach;
}

Fault fault_of(int signal, const siginfo_t* info, const ucontext_t* context) {
  switch (signal) {
    case SIGSEGV:
      return near_stack_pointer(info, context) ? Fault::stack_overflow
                                               : Fault::access_violation;
    case SIGBUS: return Fault::access_violation;
    case SIGFPE: return floating_point_fault(info->si_code);
    case SIGILL:
      return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                 ? Fault::privileged_instruction
                 : Fault::other;
    case SIGINT: return Fault::control_c_exit;
    default: return Fault::other;
  }
}

CodeAddress faulting_instruction(const ucontext_t* context) {
#if defined(__x86_64__)
  return static_cast<CodeAddress>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<CodeAddress>(context->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return static_cast<CodeAddress>(context->uc_mcontext.pc);
#else
  return 0;
#endif
}

void on_signal(int signal, siginfo_t* info, void* raw_context) {
  const auto* context = static_cast<const ucontext_t*>(raw_context);
  installed_handler(fault_of(signal, info, context),
                    faulting_instruction(context));
}

constexpr std::array<int, 8> fault_signals = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGABRT, SIGTRAP, SIGSYS};

// Only a signal that cannot be caught is refused: a fault of this program.
void ignore_signal(int signal_number) {
  if (signal(signal_number, SIG_IGN) == SIG_ERR) std::abort();
}

bool matches(const std::string& pattern, const char* name) {
  return fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0;
}

// Hidden: a name that begins with "."; system: anything that is neither a
// regular file nor a folder, symbolic links included; read-only: no write
// permission for the owner.
std::uint32_t attributes_of(const char* name) {
  struct stat status;
  if (lstat(name, &status) != 0) return file_attribute::system;
  std::uint32_t attributes = 0;
  if (name[0] == '.') attributes |= file_attribute::hidden;
  if (S_ISDIR(status.st_mode)) {
    attributes |= file_attribute::directory;
  } else if (S_ISREG(status.st_mode)) {
    attributes |= file_attribute::archive;
  } else {
    attributes |= file_attribute::system;
  }
  if ((status.st_mode & S_IWUSR) == 0) attributes |= file_attribute::read_only;
  return attributes;
}

}  // namespace

HandleResult platform_standard_input() {
  return standard_stream(STDIN_FILENO);
}

HandleResult platform_standard_output() {
  return standard_stream(STDOUT_FILENO);
}

DeviceKind platform_device_kind(PlatformHandle handle) {
  struct stat status;
  if (fstat(descriptor(handle), &status) != 0) return DeviceKind::unknown;
  if (S_ISCHR(status.st_mode)) return DeviceKind::character;
  if (S_ISREG(status.st_mode)) return DeviceKind::disk;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
    return DeviceKind::pipe;
  }
  return DeviceKind::unknown;
}

// Descriptors 0 to 2 are taken in order: each opened here takes the number
// of the stream it stands for.
std::int32_t platform_guard_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (open("/dev/null", O_RDWR) < 0) return code_of(errno);
  }
  return 0;
}

// What is opened is what the folder search found, or nothing: a name that
// has since become a symbolic link is not followed (ELOOP), a FIFO opens
// without waiting for a writer, and whatever is no regular file is refused
// with access denied, as the system's own platform refuses a folder opened
// as a file.
HandleResult platform_open_for_reading(const std::string& name) {
  const int fd =
      open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    return {0, errno == ELOOP ? io_code::access_denied : code_of(errno)};
  }
  std::int32_t refusal = 0;
  if (!is_regular_file(fd)) {
    refusal = io_code::access_denied;
  } else if (!clear_non_blocking(fd)) {
    refusal = code_of(errno);
  } else if (held_open_for_writing(fd)) {
    refusal = io_code::sharing_violation;
  }
  if (refusal == 0) return {fd, 0};
  close(fd);
  return {0, refusal};
}

// A file made anew is its owner's alone until it is given another file's
// access, so that no one opens it in the moment before.
HandleResult platform_create_for_writing(const std::string& name,
                                         CreateMode mode) {
  const bool anew = mode == CreateMode::create_new;
  const int how = anew ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
  return handle_or_error(
      open(name.c_str(), O_WRONLY | O_CLOEXEC | how, anew ? 0600 : 0666));
}

// The owner and group first, since a change of owner clears the set-user
// and set-group bits.
std::int32_t platform_copy_access(PlatformHandle model, PlatformHandle file) {
  struct stat status;
  if (fstat(descriptor(model), &status) != 0) return code_of(errno);
  const int fd = descriptor(file);
  const mode_t permissions = status.st_mode & 07777;
  const bool group_given = give_owner_and_group(fd, status);
  return result_of(fchmod(
      fd, group_given ? permissions : without_group_rights(permissions)));
}

TransferResult platform_read(PlatformHandle handle, void* bytes,
                             std::uint32_t size) {
  for (;;) {
    const auto count = read(descriptor(handle), bytes, size);
    if (count >= 0) return {static_cast<std::uint32_t>(count), 0};
    if (errno == EINTR) continue;
    return {0, code_of(errno)};
  }
}

TransferResult platform_write(PlatformHandle handle, const void* bytes,
                              std::uint32_t size) {
  const auto* next = static_cast<const char*>(bytes);
  std::uint32_t done = 0;
  while (done < size) {
    const auto count = write(descriptor(handle), next + done, size - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      return {done, code_of(errno)};
    }
    done += static_cast<std::uint32_t>(count);
  }
  return {done, 0};
}

std::int32_t platform_flush_file(PlatformHandle handle) {
  return result_of(fsync(descriptor(handle)));
}

std::int32_t platform_close(PlatformHandle handle) {
  return result_of(close(descriptor(handle)));
}

// A file without write permission for its owner is read-only and, as on the
// system's own platform, cannot be deleted.
std::int32_t platform_delete(const std::string& name) {
  struct stat status;
  if (lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      (status.st_mode & S_IWUSR) == 0) {
    return io_code::access_denied;
  }
  return result_of(unlink(name.c_str()));
}

// An existing file of the new name is refused, never replaced, on every file
// system, by the first of these that it supports:
//   1. renameat2 with RENAME_NOREPLACE, in one step;
//   2. a hard link under the new name, which refuses an existing one, and
//      the old name unlinked; a failed unlink takes the link back;
//   3. a plain rename once the new name is found free, which leaves a moment
//      in which another program could take the name.
std::int32_t platform_rename(const std::string& old_name,
                             const std::string& new_name) {
  const char* from = old_name.c_str();
  const char* to = new_name.c_str();
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return rename_code_of(errno);
  if (link(from, to) == 0) {
    if (unlink(from) == 0) return 0;
    const auto code = code_of(errno);
    unlink(to);
    return code;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
    return rename_code_of(errno);
  }
  struct stat status;
  if (lstat(to, &status) == 0) return io_code::already_exists;
  if (errno != ENOENT) return code_of(errno);
  return result_of(rename(from, to));
}

std::int32_t platform_flush_folder_of(const std::string& name) {
  const auto slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : name.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return code_of(errno);
  // A file system that cannot sync a folder answers EINVAL: it has nothing
  // more to write.
  const int synced = fsync(fd);
  const auto code = synced == 0 || errno == EINVAL ? 0 : code_of(errno);
  close(fd);
  return code;
}

std::int32_t platform_find_first(const std::string& pattern,
                                 std::uint32_t filter, FolderSearch& search,
                                 FolderEntry& entry) {
  DIR* folder = opendir(".");
  if (folder == nullptr) return code_of(errno);
  search = {reinterpret_cast<PlatformHandle>(folder), pattern, filter};
  const auto status = platform_find_next(search, entry);
  if (status != 0) platform_find_close(search);
  return status;
}

// readdir gives no entry both at the end of the listing and when reading
// the folder fails; only a failure sets errno.
std::int32_t platform_find_next(FolderSearch& search, FolderEntry& entry) {
  auto* folder = reinterpret_cast<DIR*>(search.handle);
  for (;;) {
    errno = 0;
    const dirent* found = readdir(folder);
    if (found == nullptr) {
      return errno == 0 ? io_code::no_more_files : code_of(errno);
    }
    if (!matches(search.pattern, found->d_name)) continue;
    const auto attributes = attributes_of(found->d_name);
    if (!admitted_by_filter(attributes, search.filter)) continue;
    entry = {found->d_name, attributes};
    return 0;
  }
}

void platform_find_close(FolderSearch& search) {
  if (search.handle != 0) closedir(reinterpret_cast<DIR*>(search.handle));
  search.handle = 0;
}

// There is no box to show: the subject, the caption and each line of the
// text go to standard error as a Linux tool writes its messages, each line
// after the program's name and ending in LF; their words are the box's.
void platform_message_box(const std::string& text, const std::string& caption,
                          const std::string& subject) {
  const std::string path = platform_program_path();
  const std::string prefix = path.substr(path.rfind('/') + 1) + ": ";
  std::string report;
  const auto add_line = [&](std::string_view line) {
    report.append(prefix).append(line) += '\n';
  };
  if (!subject.empty()) add_line(subject);
  add_line(caption);
  for (std::size_t start = 0; start < text.size();) {
    const auto end = std::min(text.find(line_end, start), text.size());
    add_line(std::string_view(text).substr(start, end - start));
    start = end + line_end.size();
  }
  std::size_t done = 0;
  while (done < report.size()) {
    const auto count =
        write(STDERR_FILENO, report.data() + done, report.size() - done);
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

std::string platform_program_path() {
  std::array<char, 4096> path{};
  const auto length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  return std::string(path.data(), static_cast<std::size_t>(length));
}

CodeAddress platform_load_address() {
  return reinterpret_cast<CodeAddress>(__ehdr_start);
}

void platform_exit(std::int32_t code) {
  _exit(code);
}

void platform_install_fault_handler(FaultHandler handler) {
  installed_handler = handler;
  ignore_signal(SIGPIPE);
  // A write past the file-size limit then fails with EFBIG, as one past the
  // end of the disk fails with ENOSPC.
  ignore_signal(SIGXFSZ);
  // Tells of a writer that breaks a read lease; the leases are given back at
  // once and want no notice.
  ignore_signal(SIGIO);
  stack_t alternate{};
  alternate.ss_sp = fault_stack.data();
  alternate.ss_size = fault_stack.size();
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : fault_signals) sigaction(signal, &action, nullptr);
}

void platform_raise_fault(Fault fault, CodeAddress address) {
  if (installed_handler != nullptr) installed_handler(fault, address);
  std::abort();
}

#if defined(__x86_64__) || defined(__i386__)
void platform_load_floating_point_setting(std::uint16_t control_word) {
  load_x87_control_word(control_word);
}
#else
void platform_load_floating_point_setting(std::uint16_t) {
  std::fesetenv(FE_DFL_ENV);
}
#endif

}  // namespace runtime
