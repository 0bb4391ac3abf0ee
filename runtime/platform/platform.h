// What the runtime needs of the operating system, and nothing more.
//
// This is the only header that speaks of the operating system. Each platform
// implements it in a file of its own (platform_posix.cpp, platform_win32.cpp);
// the build chooses the file. Every call gives an explicit result: error
// numbers are the system's codes, which are the 32-bit Windows error numbers
// on every platform (2 file not found, 5 access denied, ...), and 0 means
// success. Nothing above this layer reads errno or asks the system for its
// last error.
#pragma once

#include <cstdint>
#include <string>

#include "platform_types.h"

namespace runtime {

// The process's standard streams; an error when the process has none.
HandleResult platform_standard_input();
HandleResult platform_standard_output();

// Never the kind of a handle the platform cannot tell: that is unknown.
DeviceKind platform_device_kind(PlatformHandle handle);

// Has each of the process's standard streams that is closed opened on the
// null device, so that no file opened later takes its place: for a program
// that never uses them, whose own files must get none of its output.
std::int32_t platform_guard_standard_streams();

// An existing file, for reading only; others may read it meanwhile but not
// write it. A file that another program holds open for writing is refused:
// error 32. A folder is refused: error 5, and so is anything else that is
// no file on a disk: a FIFO, a socket or a device (on Windows a reserved
// device name such as aux.dpr too, which is not opened), and on POSIX a
// symbolic link, which is not followed. On POSIX the file is held so until
// its close, and past it while a file made anew (create_new) is held, until
// its delete: the source of a rewrite through a scratch file.
HandleResult platform_open_for_reading(const std::string& name);

// A file for writing, with normal attributes; others may read it meanwhile.
// A file made anew (create_new) is open to its owner alone until it is
// given the access of another file. On POSIX it is held until its rename:
// another program that writes it stops its close or rename with error 32.
HandleResult platform_create_for_writing(const std::string& name,
                                         CreateMode mode);

// Gives the file the permissions of the model, and its owner and group
// where the program may; a group it cannot give gets no more than all other
// users have; its access list and its users' extended attributes, or error
// 5 when its access list cannot be given. A file made anew gets its
// set-user, set-group and sticky bits only at its close, after its last
// byte. Nothing to do where a new file takes the permissions that its
// folder hands down.
std::int32_t platform_copy_access(PlatformHandle model, PlatformHandle file);

// Reads at most platform_block_limit bytes. A count of 0 with no error is the
// end of the input; a broken pipe is reported that way too. Once the user
// has asked the program to stop, a read gives nothing and error 1223
// (cancelled): the one it made the system cut short, and every later one.
TransferResult platform_read(PlatformHandle handle, void* bytes,
                             std::uint32_t size);

// Writes at most platform_block_limit bytes, all of them or fails. Once the
// user has asked the program to stop it hands nothing more to the system,
// and gives error 1223 (cancelled) with the count of the bytes the system
// took: also a write of no bytes, and one whose bytes the system took while
// the request came.
TransferResult platform_write(PlatformHandle handle, const void* bytes,
                              std::uint32_t size);

// Has the system put every byte written to the file on the disk, so that a
// power cut no longer loses them.
std::int32_t platform_flush_file(PlatformHandle handle);

// The close of a held file made anew checks that the name still holds it,
// of the size written, and that no other program wrote it: error 32.
std::int32_t platform_close(PlatformHandle handle);
// A held source is deleted only while its name holds it as it was opened and
// read, and no writer came: error 32 otherwise, and nothing is touched.
std::int32_t platform_delete(const std::string& name);

// Refuses when a file of the new name exists: error 183. A held file made
// anew is renamed only as it was at its close: error 32 otherwise.
std::int32_t platform_rename(const std::string& old_name,
                             const std::string& new_name);

// Has the system put the entries of the folder that holds the named file on
// the disk as they now stand: the names created, deleted and renamed there.
// Nothing to do where the file system keeps its folders so by itself.
std::int32_t platform_flush_folder_of(const std::string& name);

// Searches the current folder for names matching a wildcard pattern and
// yields only the entries the filter admits. Status 0 means an entry was
// found; 2 (file not found) that nothing matches and 18 (no more files)
// that no further entry does; any other is the error that kept the search
// from looking: a folder that cannot be listed, or a listing that failed.
std::int32_t platform_find_first(const std::string& pattern,
                                 std::uint32_t filter, FolderSearch& search,
                                 FolderEntry& entry);
std::int32_t platform_find_next(FolderSearch& search, FolderEntry& entry);
void platform_find_close(FolderSearch& search);

// A box with no owner, one OK button and the stop icon, modal for the whole
// program; returns when the user has closed it. Where there is no box, the
// caption and the text go to standard error after the subject, a line that
// names what failed; a box has no room for the subject.
void platform_message_box(const std::string& text, const std::string& caption,
                          const std::string& subject);

std::string platform_program_path();
CodeAddress platform_load_address();

[[noreturn]] void platform_exit(std::int32_t code);

void platform_install_fault_handler(FaultHandler handler);

// Has the user's request to stop (Control-C or Control-Break at a console,
// SIGINT on POSIX) recorded, and a read or write waiting for the system
// then cut short; nothing else happens on the request's arrival. The reads
// and writes then report it, and the program acts on it between two calls.
void platform_watch_interrupts();

// Whether a request to stop has come since the last take; the reads and
// writes that follow go through again.
bool platform_take_interrupt();

// Delivers a fault that the program's own code detected, such as the
// overflow of the extended format in software, as the processor's faults
// arrive: to the installed handler, with the given address. Without one the
// process ends as at an unhandled fault.
[[noreturn]] void platform_raise_fault(Fault fault, CodeAddress address);

// Resets the floating-point unit and loads the given x87 control word. A CPU
// without the x87 unit only resets its own unit to rounding to nearest with
// every fault masked: the extended format, in software, keeps the setting
// the word names.
void platform_load_floating_point_setting(std::uint16_t control_word);

}  // namespace runtime
