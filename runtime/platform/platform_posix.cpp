// The platform layer on POSIX systems (Linux).
//
// Error numbers are translated into the system's codes, which are the 32-bit
// Windows ones; a broken pipe on reading is the end of input. Faults arrive as
// signals, on an alternate stack so that a stack overflow can be reported.
// SIGINT is no fault: its handler only records the request and starts the
// wake-ups, and the read or write they cut short (EINTR) reports it.
#include "platform_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform.h"

#if defined(__x86_64__) || defined(__i386__)
#include "x87_unit.h"
#endif

// The start of the program's image, under the name the linker gives it.
extern "C" const char __ehdr_start[];  // NOLINT(bugprone-reserved-identifier)

namespace runtime {

namespace {

// Set by the SIGINT handler, taken by the frame; the handler does no more
// than set it and start the wake-ups below.
std::atomic<bool> interrupt_requested = false;
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may set the flag");

// A request can come after a read or write has looked at the flag and
// before it waits in the system, where the SIGINT no longer cuts it short:
// SIGALRM, every interval from the request until the main thread meets it,
// cuts short whatever call it waits in.
constexpr itimerval waking_up = {{0, 10'000}, {0, 10'000}};
constexpr itimerval not_waking = {};

void on_interrupt(int) {
  interrupt_requested = true;
  setitimer(ITIMER_REAL, &waking_up, nullptr);
}

// Only cuts the call short: one made without a request is made again.
void on_wake_up(int) {}

void stop_waking_up() {
  setitimer(ITIMER_REAL, &not_waking, nullptr);
}

// The main thread has met the request and makes no read or write until it
// takes it: the report and the end's own calls go uncut.
TransferResult cancelled(std::uint32_t done) {
  stop_waking_up();
  return {done, io_code::cancelled};
}

// Without SA_RESTART, so that a read or write waiting for the system returns
// with EINTR.
void watch_signal(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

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

// A file that a program rewrites, held from its open to its delete (the
// source) or its rename (the file written anew) through a descriptor of the
// platform's own, which outlives the channel's close and keeps the lease.
struct HeldFile {
  int fd = -1;
  int handed_out = -1;  // the channel's descriptor, until its close
  std::string name;
  struct stat status {};  // as opened, or as its writer left it at its close
  bool leased = false;
  mode_t deferred_mode = 0;  // with the special bits, set at the close
};

HeldFile held_source;
HeldFile held_scratch;

// The lease is given back first: the channel's descriptor, open still,
// would keep it.
void let_go(HeldFile& held) {
  if (held.fd < 0) return;
  if (held.leased) fcntl(held.fd, F_SETLEASE, F_UNLCK);
  close(held.fd);
  held = HeldFile{};
}

// A lease is refused (EAGAIN) while another program has the file open in a
// way that it would break: for a read lease, open for writing, the one sign
// of such a writer that Linux gives. Any other refusal (no right to leases,
// a file system without them) tells nothing: the file is then held by what
// it is alone.
enum class Lease { taken, refused, none };

// A lease's break is asked of the lease between two calls, so it sends no
// signal: the lease's owner is taken away.
Lease take_lease(int fd, int type) {
  if (fcntl(fd, F_SETLEASE, type) != 0) {
    return errno == EAGAIN ? Lease::refused : Lease::none;
  }
  fcntl(fd, F_SETOWN, 0);
  return Lease::taken;
}

// A socket cannot be opened at all (ENXIO), a symbolic link is not
// followed (ELOOP); a lease of another opener's makes the open wait, which
// it does not (EWOULDBLOCK).
std::int32_t open_for_reading_code(int posix_error) {
  if (posix_error == ELOOP || posix_error == ENXIO) {
    return io_code::access_denied;
  }
  return posix_error == EWOULDBLOCK ? io_code::sharing_violation
                                    : code_of(posix_error);
}

std::int32_t hold(HeldFile& held, int fd, const std::string& name,
                  bool leased) {
  let_go(held);
  const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) return code_of(errno);
  held = {kept, fd, name, {}, leased, 0};
  if (fstat(fd, &held.status) == 0) return 0;
  const auto code = code_of(errno);
  let_go(held);
  return code;
}

// A writer breaks a lease; the system then reports it as no lease (from a
// read lease) or a read lease (from a write lease, when a reader came).
bool no_writer_came(const HeldFile& held) {
  if (!held.leased) return true;
  const int lease = fcntl(held.fd, F_GETLEASE);
  return lease == F_RDLCK || lease == F_WRLCK;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name holds the held file as it was held: the same file, of the same
// size and change time (as fine as the file system keeps it), and no writer
// broke its lease.
bool unchanged(const HeldFile& held, const struct stat& now) {
  return same_file(now, held.status) && now.st_size == held.status.st_size &&
         now.st_ctim.tv_sec == held.status.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == held.status.st_ctim.tv_nsec &&
         no_writer_came(held);
}

// The check before a held file's name is deleted or renamed: error 32 when
// the name no longer holds the file as it was held.
std::int32_t still_as_held(const HeldFile& held, const std::string& name) {
  if (held.fd < 0 || name != held.name) return 0;
  struct stat now;
  if (lstat(name.c_str(), &now) != 0) return code_of(errno);
  return unchanged(held, now) ? 0 : io_code::sharing_violation;
}

// The close of the file written anew, after its last write and its flush:
// the name still holds it, of the size this program wrote, and no other
// writer came; then its special bits, the last change before the source's
// delete. What it then is, the rename checks again.
std::int32_t finish_writing(HeldFile& held) {
  held.handed_out = -1;
  const auto written = lseek(held.fd, 0, SEEK_CUR);
  struct stat now;
  if (written < 0 || lstat(held.name.c_str(), &now) != 0) return code_of(errno);
  if (!same_file(now, held.status) || now.st_size != written ||
      !no_writer_came(held)) {
    return io_code::sharing_violation;
  }
  if (held.deferred_mode != 0 && fchmod(held.fd, held.deferred_mode) != 0) {
    return code_of(errno);
  }
  return result_of(fstat(held.fd, &held.status));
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

constexpr std::string_view access_list_attribute = "system.posix_acl_access";

// What a copy that keeps a file's attributes carries over, and a stream
// editor's edit in place: the access list, and the attributes that the
// file's users set. The others belong to
// the system (security labels, capabilities, the trusted ones), which gives
// a new file its own.
bool carried_over(std::string_view attribute) {
  return attribute == access_list_attribute || attribute.starts_with("user.");
}

// The names of the file's extended attributes, each ending in a NUL; none
// on a file system without them.
std::int32_t attribute_names(int fd, std::vector<char>& names) {
  for (;;) {
    const auto size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : code_of(errno);
    names.resize(static_cast<std::size_t>(size));
    const auto listed = flistxattr(fd, names.data(), names.size());
    if (listed >= 0) {
      names.resize(static_cast<std::size_t>(listed));
      return 0;
    }
    // The list grew in the meantime.
    if (errno != ERANGE) return code_of(errno);
  }
}

std::int32_t copy_attribute(int model, int file, const char* attribute) {
  std::vector<char> value;
  for (;;) {
    const auto size = fgetxattr(model, attribute, nullptr, 0);
    if (size < 0) return errno == ENODATA ? 0 : code_of(errno);
    value.resize(static_cast<std::size_t>(size));
    const auto got = fgetxattr(model, attribute, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return code_of(errno);
  }
  return result_of(fsetxattr(file, attribute, value.data(), value.size(), 0));
}

// An access list that cannot be carried over, or whose group entries would
// fall to a group other than the model's, is refused: the file would be
// more open than its model.
std::int32_t copy_attributes(int model, int file, bool group_given) {
  std::vector<char> names;
  if (const auto code = attribute_names(model, names); code != 0) return code;
  for (std::size_t at = 0; at < names.size();) {
    const char* attribute = names.data() + at;
    const std::string_view name(attribute);
    at += name.size() + 1;
    if (!carried_over(name)) continue;
    const bool access_list = name == access_list_attribute;
    if (access_list && !group_given) return io_code::access_denied;
    const auto code = copy_attribute(model, file, attribute);
    if (code != 0) return access_list ? io_code::access_denied : code;
  }
  return 0;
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

constexpr std::array<int, 7> fault_signals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGTRAP, SIGSYS};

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
std::uint32_t attributes_of(const char* name, const struct stat& status) {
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
//
// The file is then held against writers until its delete: by a read lease
// where the file system gives one, kept past the channel's close, and at
// the delete by what the file was when it was opened.
HandleResult platform_open_for_reading(const std::string& name) {
  const int fd =
      open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {0, open_for_reading_code(errno)};
  std::int32_t refusal = 0;
  Lease lease = Lease::none;
  if (!is_regular_file(fd)) {
    refusal = io_code::access_denied;
  } else if (!clear_non_blocking(fd)) {
    refusal = code_of(errno);
  } else if (lease = take_lease(fd, F_RDLCK); lease == Lease::refused) {
    refusal = io_code::sharing_violation;
  } else {
    refusal = hold(held_source, fd, name, lease == Lease::taken);
  }
  if (refusal == 0) return {fd, 0};
  close(fd);
  return {0, refusal};
}

// A file made anew is its owner's alone until it is given another file's
// access, so that no one opens it in the moment before. It is then held
// until its rename: by a write lease, which another opener breaks, and by
// what this program wrote into it.
HandleResult platform_create_for_writing(const std::string& name,
                                         CreateMode mode) {
  const bool anew = mode == CreateMode::create_new;
  const int how = anew ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
  // A program that writes the file it read holds it no more.
  if (name == held_source.name) let_go(held_source);
  const int fd =
      open(name.c_str(), O_WRONLY | O_CLOEXEC | how, anew ? 0600 : 0666);
  if (fd < 0 || !anew) return handle_or_error(fd);
  const Lease lease = take_lease(fd, F_WRLCK);
  const auto refusal = lease == Lease::refused ? io_code::sharing_violation
                                               : hold(held_scratch, fd, name,
                                                      lease == Lease::taken);
  if (refusal == 0) return {fd, 0};
  close(fd);
  return {0, refusal};
}

// The owner and group first, since a change of owner clears the set-user
// and set-group bits; the access list after the mode, which it sets again.
// A file written anew gets its special bits only at its close, after its
// last byte: no partly written file bears them.
std::int32_t platform_copy_access(PlatformHandle model, PlatformHandle file) {
  struct stat status;
  if (fstat(descriptor(model), &status) != 0) return code_of(errno);
  const int fd = descriptor(file);
  const bool group_given = give_owner_and_group(fd, status);
  const mode_t all = status.st_mode & 07777;
  const mode_t permissions = group_given ? all : without_group_rights(all);
  const mode_t special = permissions & (S_ISUID | S_ISGID | S_ISVTX);
  const bool deferred = fd == held_scratch.handed_out && special != 0;
  if (fchmod(fd, deferred ? permissions & ~special : permissions) != 0) {
    return code_of(errno);
  }
  if (deferred) held_scratch.deferred_mode = permissions;
  return copy_attributes(descriptor(model), fd, group_given);
}

// A signal other than SIGINT that cuts a call short has it made again.
TransferResult platform_read(PlatformHandle handle, void* bytes,
                             std::uint32_t size) {
  while (!interrupt_requested) {
    const auto count = read(descriptor(handle), bytes, size);
    if (count >= 0) return {static_cast<std::uint32_t>(count), 0};
    if (errno != EINTR) return {0, code_of(errno)};
  }
  return cancelled(0);
}

// A write that SIGINT cuts short after some bytes gives their count, so
// that the channel hands on only the rest.
TransferResult platform_write(PlatformHandle handle, const void* bytes,
                              std::uint32_t size) {
  const auto* next = static_cast<const char*>(bytes);
  std::uint32_t done = 0;
  for (;;) {
    if (interrupt_requested) return cancelled(done);
    if (done == size) return {done, 0};
    const auto count = write(descriptor(handle), next + done, size - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      return {done, code_of(errno)};
    }
    done += static_cast<std::uint32_t>(count);
  }
}

std::int32_t platform_flush_file(PlatformHandle handle) {
  return result_of(fsync(descriptor(handle)));
}

// A held file stays held past its close while the other file of a rewrite
// is held: the source read while its conversion is written anew, the
// conversion while its source is not yet deleted. Any other is let go.
std::int32_t platform_close(PlatformHandle handle) {
  const int fd = descriptor(handle);
  std::int32_t finished = 0;
  if (fd == held_source.handed_out) {
    held_source.handed_out = -1;
    if (held_scratch.fd < 0) let_go(held_source);
  } else if (fd == held_scratch.handed_out) {
    finished = finish_writing(held_scratch);
    if (held_source.fd < 0) let_go(held_scratch);
  }
  const auto closed = result_of(close(fd));
  return finished != 0 ? finished : closed;
}

// A file without write permission for its owner is read-only and, as on the
// system's own platform, cannot be deleted. The file last opened for
// reading is deleted only as it was opened and read.
std::int32_t platform_delete(const std::string& name) {
  struct stat status;
  if (lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      (status.st_mode & S_IWUSR) == 0) {
    return io_code::access_denied;
  }
  if (const auto code = still_as_held(held_source, name); code != 0) {
    return code;
  }
  const auto code = result_of(unlink(name.c_str()));
  if (code == 0 && name == held_source.name) let_go(held_source);
  return code;
}

namespace {

// An existing file of the new name is refused, never replaced, on every file
// system, by the first of these that it supports:
//   1. renameat2 with RENAME_NOREPLACE, in one step;
//   2. a hard link under the new name, which refuses an existing one, and
//      the old name unlinked; a failed unlink takes the link back;
//   3. a plain rename once the new name is found free, which leaves a moment
//      in which another program could take the name.
std::int32_t rename_unreplacing(const std::string& old_name,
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

}  // namespace

// The file last written anew is renamed only as its writer left it at its
// close.
std::int32_t platform_rename(const std::string& old_name,
                             const std::string& new_name) {
  if (const auto code = still_as_held(held_scratch, old_name); code != 0) {
    return code;
  }
  const auto code = rename_unreplacing(old_name, new_name);
  if (code == 0 && old_name == held_scratch.name) let_go(held_scratch);
  return code;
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
// the folder fails; only a failure sets errno. A name gone before it could
// be looked at is no entry; one that cannot be looked at (a failing disk, a
// lost server) is the search's failure, never a file passed over.
std::int32_t platform_find_next(FolderSearch& search, FolderEntry& entry) {
  auto* folder = reinterpret_cast<DIR*>(search.handle);
  for (;;) {
    errno = 0;
    const dirent* found = readdir(folder);
    if (found == nullptr) {
      return errno == 0 ? io_code::no_more_files : code_of(errno);
    }
    if (!matches(search.pattern, found->d_name)) continue;
    struct stat status;
    if (lstat(found->d_name, &status) != 0) {
      if (errno == ENOENT) continue;
      return code_of(errno);
    }
    const auto attributes = attributes_of(found->d_name, status);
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
  // Tells of a lease's break, which the leases taken here do not send: the
  // platform asks the lease itself.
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

void platform_watch_interrupts() {
  watch_signal(SIGINT, on_interrupt);
  watch_signal(SIGALRM, on_wake_up);
}

// The wake-ups run only while a request waits: with none, there are none to
// stop.
bool platform_take_interrupt() {
  if (!interrupt_requested.exchange(false)) return false;
  stop_waking_up();
  return true;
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
